#!/usr/bin/env python3
"""Checks the documentation pages, README.md and docs/*.md under ROOT.

check_pages.py ROOT
    Every relative link and image of every page resolves: the file exists
    and, for page.md#anchor or #anchor, the page has a heading of that anchor
    (the anchors a Markdown viewer makes: lower case, punctuation dropped,
    spaces as hyphens, -1, -2, ... for repeated headings). Links to other
    sites are not followed. ROOT may be the sources or an installed tree.
    The README's quick start must hold exactly one fenced block of commands
    (.ci/run runs that block as it stands), and every figure (N %, N ×) in a
    list item of its "How well and how fast" section must stand in the page
    that the item links to.
"""
import os
import re
import sys

FENCE = re.compile(r"^\s*(```|~~~)")
HEADING = re.compile(r"^(#{1,6})\s+(.*?)\s*#*\s*$")
LINK = re.compile(r"!?\[([^\]]*)\]\(\s*<?([^)\s>]+)>?(?:\s+\"[^\"]*\")?\s*\)")
CODE_SPAN = re.compile(r"(`+)(.+?)\1")
QUICK_START = re.compile(r"^## Quick start\b")
FIGURES_SECTION = "## How well and how fast"
FIGURE = re.compile(r"(?<![\d.])\d+(?:\.\d+)?\s*(?:%|×)")


def prose_lines(text):
    """The page's lines outside fenced blocks, with their line numbers."""
    in_fence = False
    for number, line in enumerate(text.splitlines(), 1):
        if FENCE.match(line):
            in_fence = not in_fence
            continue
        if not in_fence:
            yield number, line


def slug(heading):
    text = CODE_SPAN.sub(lambda m: m.group(2), heading)
    text = LINK.sub(lambda m: m.group(1), text)
    text = text.strip().lower()
    text = "".join(c for c in text if c.isalnum() or c in " -_")
    return text.replace(" ", "-")


def anchors(text):
    seen = {}
    result = set()
    for _, line in prose_lines(text):
        match = HEADING.match(line)
        if not match:
            continue
        base = slug(match.group(2))
        count = seen.get(base, 0)
        seen[base] = count + 1
        result.add(base if count == 0 else f"{base}-{count}")
    return result


def pages(root):
    found = [os.path.join(root, "README.md")]
    docs = os.path.join(root, "docs")
    if os.path.isdir(docs):
        found += sorted(os.path.join(docs, name) for name in os.listdir(docs) if name.endswith(".md"))
    return found


def broken_links(page, read):
    problems = []
    here = os.path.dirname(page)
    prose = dict(prose_lines(read(page)))
    lines = [prose.get(n, "") for n in range(1, max(prose, default=0) + 1)]
    # Whole text, so that a link's words may wrap; code spans blanked out.
    text = CODE_SPAN.sub(lambda m: "x" * len(m.group(0)), "\n".join(lines))
    for match in LINK.finditer(text):
        target = match.group(2)
        if re.match(r"^[a-z][a-z0-9+.-]*:", target, re.I):
            continue  # another site, or mail
        path, _, anchor = target.partition("#")
        where = f"{page}:{text.count(chr(10), 0, match.start()) + 1}: {target}"
        file = os.path.normpath(os.path.join(here, path)) if path else page
        if not os.path.exists(file):
            problems.append(f"{where}: no file {file}")
            continue
        if anchor:
            if not file.endswith(".md"):
                problems.append(f"{where}: an anchor into a file that is no page")
            elif anchor not in anchors(read(file)):
                problems.append(f"{where}: {os.path.basename(file)} has no heading '{anchor}'")
    return problems


def quick_start_blocks(readme_text):
    """The fenced blocks of the README's quick start section."""
    blocks, block, in_section, in_fence = [], None, False, False
    for line in readme_text.splitlines():
        if FENCE.match(line):
            if in_fence:
                if in_section:
                    blocks.append(block)
                in_fence = False
            else:
                in_fence, block = True, []
            continue
        if in_fence:
            block.append(line)
        elif re.match(r"^#{1,2} ", line):
            in_section = bool(QUICK_START.match(line))
    return blocks


def section_items(text, heading):
    """The list items (with their wrapped lines) of one section of a page."""
    items, in_section = [], False
    for line in text.splitlines():
        if line.startswith("## "):
            in_section = line.strip() == heading
        elif in_section and line.startswith("- "):
            items.append(line[2:])
        elif in_section and line.startswith("  ") and items:
            items[-1] += " " + line.strip()
    return items


def unquoted_figures(readme, read):
    """Figures of the README's figures section that their linked page lacks."""
    problems = []
    here = os.path.dirname(readme)
    for item in section_items(read(readme), FIGURES_SECTION):
        links = [m.group(2) for m in LINK.finditer(item) if m.group(2).endswith(".md")]
        if not links:
            continue
        page = os.path.normpath(os.path.join(here, links[0]))
        if not os.path.exists(page):
            continue  # reported as a broken link
        text = " ".join(read(page).split())
        for figure in FIGURE.findall(item):
            number, unit = re.match(r"([\d.]+)\s*(.)", figure).groups()
            if not re.search(r"(?<![\d.])" + re.escape(number) + r"\s*" + re.escape(unit), text):
                problems.append(f"{readme}: '{figure}' under \"{FIGURES_SECTION[3:]}\" is not in {links[0]}")
    return problems


def main(argv):
    if len(argv) != 2:
        sys.exit(__doc__)
    root = argv[1]
    cache = {}

    def read(path):
        if path not in cache:
            with open(path, encoding="utf-8") as f:
                cache[path] = f.read()
        return cache[path]

    problems = []
    checked = pages(root)
    for page in checked:
        if not os.path.exists(page):
            problems.append(f"missing page {page}")
            continue
        problems += broken_links(page, read)
    blocks = quick_start_blocks(read(checked[0])) if os.path.exists(checked[0]) else []
    if len(blocks) != 1:
        problems.append(f"README.md's quick start has {len(blocks)} fenced blocks, not one")
    if os.path.exists(checked[0]):
        problems += unquoted_figures(checked[0], read)
    for problem in problems:
        print(problem, file=sys.stderr)
    if problems:
        return 1
    print(f"{len(checked)} pages under {root}: every link and picture resolves")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
