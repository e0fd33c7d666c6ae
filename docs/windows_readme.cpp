/*
 * Runs a readme generator from template to finished file, using ReplaceAll for both the version
 * and the line ends. The version goes in before the layout, so that wrapping measures the real
 * text; CRLF comes after it, because the layouts split their input at "\n".
 */
#include "docs/windows_readme.h"

#include <cstdio>
#include <fstream>
#include <sstream>

#include "docs/write_file.h"

std::string ReplaceAll(std::string text, std::string_view from, std::string_view to) {
    // The search resumes behind the inserted text; otherwise the "\n" inside each new "\r\n" would
    // match again without end.
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
        text.replace(at, from.size(), to);
    }
    return text;
}

int WriteWindowsReadme(int argc, char** argv, std::string_view prefix,
                       const std::function<std::string(const std::string&)>& lay) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s TEMPLATE OUTPUT\n", argv[0]);
        return 2;
    }
    std::ifstream input(argv[1], std::ios::binary);
    std::ostringstream prose;
    if (!input.is_open() || !(prose << input.rdbuf())) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 1;
    }
    const std::string text = lay(ReplaceAll(prose.str(), "@VERSION@", ROKINA_VERSION));
    if (!WriteFile(argv[2], std::string(prefix) + ReplaceAll(text, "\n", "\r\n"))) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[2]);
        return 1;
    }
    return 0;
}
