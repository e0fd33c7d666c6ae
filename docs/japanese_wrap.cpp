/*
 * Fills lines greedily in two stages: the text is first cut into pieces that must stay whole, then
 * pieces are laid on a line until the next one would pass the width. Both stages, and
 * DisplayWidth, decode with NextCharacter and measure with CharacterWidth, so they agree on
 * columns. Spaces become pieces of their own, held back until another piece lands on the same
 * line.
 */
#include "docs/japanese_wrap.h"

#include <vector>

namespace {

// One UTF-8 character of `text` at `*at`, which it advances past it.
char32_t NextCharacter(std::string_view text, size_t* at) {
    const auto lead = static_cast<unsigned char>(text[*at]);
    const size_t length = lead < 0x80 ? 1 : lead < 0xe0 ? 2 : lead < 0xf0 ? 3 : 4;
    // The mask drops the length bits of the lead byte: for 、 (e3 80 81) the length is 3, 0x0f
    // leaves 3, and the two further bytes make it 0x3001.
    char32_t code = length == 1 ? lead : lead & (0x7f >> length);
    // A sequence cut short by the end of the text still advances by its full length, so callers
    // must loop while the position is below the size.
    for (size_t i = 1; i < length && *at + i < text.size(); ++i) {
        code = (code << 6) | (static_cast<unsigned char>(text[*at + i]) & 0x3f);
    }
    *at += length;
    return code;
}

size_t CharacterWidth(char32_t c) { return c < 0x80 || (c >= 0xff61 && c <= 0xff9f) ? 1 : 2; }

// Characters that may not begin a line, and those that may not end one.
constexpr std::u32string_view kNoLineStart = U"、。，．・：；！？）」』】〕ー～ぁぃぅぇぉっゃゅょァィゥェォッャュョｰ,.;:!?)";
constexpr std::u32string_view kNoLineEnd = U"（「『【〔(";

// A piece that a line never breaks inside, or a space between such pieces.
struct Piece {
    std::string text;
    size_t width = 0;
    bool space = false;
};

std::vector<Piece> Pieces(std::string_view text) {
    std::vector<Piece> pieces;
    char32_t previous = U' ';
    for (size_t at = 0; at < text.size();) {
        const size_t start = at;
        const char32_t c = NextCharacter(text, &at);
        const std::string_view bytes = text.substr(start, at - start);
        const bool space = c == U' ';
        const bool ascii_word = c < 0x80 && !space && previous < 0x80 && previous != U' ';
        const bool joined = !space && !pieces.empty() && !pieces.back().space &&
                            (ascii_word || kNoLineStart.find(c) != std::u32string_view::npos ||
                             kNoLineEnd.find(previous) != std::u32string_view::npos);
        if (!joined) pieces.push_back({{}, 0, space});
        pieces.back().text += bytes;
        pieces.back().width += CharacterWidth(c);
        previous = c;
    }
    return pieces;
}

}  // namespace

size_t DisplayWidth(std::string_view text) {
    size_t width = 0;
    for (size_t at = 0; at < text.size();) width += CharacterWidth(NextCharacter(text, &at));
    return width;
}

std::string WrapJapanese(std::string_view text, std::string_view first_indent, std::string_view indent,
                         size_t width) {
    std::string out;
    std::string line(first_indent);
    size_t line_width = DisplayWidth(first_indent);
    size_t content = 0;  // width of what follows the indent
    std::string pending_space;
    for (const Piece& piece : Pieces(text)) {
        if (piece.space) {
            // Of a run of spaces only the last stays pending, so the run prints as one; after an
            // indent, at a break or at the end it vanishes.
            if (content > 0) pending_space = piece.text;
            continue;
        }
        // Without the content test, a piece wider than the line would leave an empty line before
        // itself.
        if (content > 0 && line_width + pending_space.size() + piece.width > width) {
            out += line + "\n";
            line = std::string(indent);
            line_width = DisplayWidth(indent);
            content = 0;
            pending_space.clear();
        }
        line += pending_space + piece.text;
        line_width += pending_space.size() + piece.width;
        content += pending_space.size() + piece.width;
        pending_space.clear();
    }
    return out + line + "\n";
}
