/*
 * Turns the text of a Y4M stream header into a Y4mFormat, or into a message saying what is wrong.
 * The parser walks the space-separated fields after the signature into local variables, and
 * settles the size limits and the colour layout only after the loop, since these depend on more
 * than one field. The caller's format is assigned as the last step, so a rejected header leaves it
 * untouched.
 */
#include <charconv>
#include <string>
#include <string_view>
#include <utility>

#include "video/y4m_format.h"

namespace {

// A decimal integer filling all of `text`, or -1.
int64_t WholeNumber(std::string_view text) {
    int64_t value = -1;
    // At most twelve characters keep the value below 10^12, well inside int64_t.
    if (text.empty() || text.size() > 12) return -1;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first non-digit without an error, so the end is compared too: "720x"
    // parses as 720 and is still refused. It also accepts a minus sign, hence the sign test.
    if (error != std::errc() || end != text.data() + text.size() || value < 0) return -1;
    return value;
}

// Fills subsampling and bit depth from a colour-space tag such as "420jpeg",
// "422p10" or "mono16". False when the tag names no supported layout.
bool ApplyColourSpace(std::string_view tag, Y4mFormat* format) {
    struct Family {
        std::string_view prefix;
        int shift_x;
        int shift_y;
        bool has_chroma;
    };
    static constexpr Family kFamilies[] = {
        {"420", 1, 1, true}, {"422", 1, 0, true}, {"444", 0, 0, true},
        {"411", 2, 0, true}, {"mono", 0, 0, false}};
    for (const Family& family : kFamilies) {
        if (!tag.starts_with(family.prefix)) continue;
        std::string_view rest = tag.substr(family.prefix.size());
        int depth = 8;
        // The siting suffix is dropped, which leaves 8 bits. After any other family the same
        // suffix is refused below.
        if (family.prefix == "420" &&
            (rest == "jpeg" || rest == "mpeg2" || rest == "paldv" || rest == "JPEG" ||
             rest == "MPEG2" || rest == "PALDV")) {
            rest = {};
        }
        if (!rest.empty()) {
            // Chroma families write the depth after a p, mono directly: "422p10" leaves "10",
            // "mono16" leaves "16". A bare "422p" leaves nothing, which WholeNumber turns into -1
            // and the range test rejects.
            if (family.has_chroma) {
                if (rest[0] != 'p' && rest[0] != 'P') return false;
                rest.remove_prefix(1);
            }
            const int64_t bits = WholeNumber(rest);
            if (bits < 8 || bits > 16) return false;
            depth = static_cast<int>(bits);
        }
        format->chroma_shift_x = family.shift_x;
        format->chroma_shift_y = family.shift_y;
        format->has_chroma = family.has_chroma;
        format->bit_depth = depth;
        return true;
    }
    return false;
}

// A header field as it can stand in a message: bytes that would not show
// (a CR from a CRLF file, a NUL, binary junk) as \xNN, and a long field cut.
std::string Shown(std::string_view field) {
    constexpr size_t kMostShown = 40;
    static constexpr char kHex[] = "0123456789abcdef";
    std::string shown;
    for (const char ch : field.substr(0, kMostShown)) {
        // A plain char may be signed: byte 0xe9 would then be negative and index outside kHex.
        const auto byte = static_cast<unsigned char>(ch);
        if (byte >= 0x20 && byte < 0x7f) {
            shown += ch;
        } else {
            shown += "\\x";
            shown += kHex[byte >> 4];
            shown += kHex[byte & 15];
        }
    }
    if (field.size() > kMostShown) shown += "...";
    return shown;
}

}  // namespace

std::string ParseY4mHeader(std::string_view line, Y4mFormat* format) {
    // The signature must end the line or be followed by a space, so "YUV4MPEG25" is refused. The
    // field loop relies on this, as it drops one character without looking at it.
    if (!line.starts_with(kY4mSignature) ||
        (line.size() > kY4mSignature.size() && line[kY4mSignature.size()] != ' ')) {
        return "not a YUV4MPEG2 stream (the header does not start with \"YUV4MPEG2 \")";
    }
    // Left in, the carriage return would join the last field: "H480\r" would be reported as a bad
    // number, and a field that is not interpreted would let it pass unnoticed.
    if (line.ends_with('\r')) {
        return "malformed header: it has CRLF line ends (a carriage return before the line feed, as a text "
               "editor or a text-mode copy on Windows leaves them); a Y4M stream's lines end in a line feed alone";
    }
    Y4mFormat parsed;
    parsed.header_line = std::string(line);
    int64_t width = -1;
    int64_t height = -1;
    std::string_view colour_space;
    std::string_view subsampling_note;  // XYSCSS, used when there is no C field

    std::string_view rest = line.substr(kY4mSignature.size());
    while (!rest.empty()) {
        rest.remove_prefix(1);  // the space before each field
        const size_t end = rest.find(' ');
        const std::string_view field = rest.substr(0, end);
        // The separator stays at the front of rest for the next round to remove: once W720 is
        // taken from " W720 H480", rest is " H480".
        rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
        // This also guards substr(1) and field[0] below, which need at least one character.
        if (field.empty()) return "malformed header: two spaces in a row or a trailing space";
        const std::string_view value = field.substr(1);
        switch (field[0]) {
            case 'W':
                width = WholeNumber(value);
                if (width < 0) return "malformed header: width W" + Shown(value) + " is not a number";
                break;
            case 'H':
                height = WholeNumber(value);
                if (height < 0) return "malformed header: height H" + Shown(value) + " is not a number";
                break;
            case 'C':
                colour_space = value;
                break;
            case 'X':
                if (value.starts_with("COLORRANGE=")) {
                    const std::string_view range = value.substr(11);
                    if (range == "FULL") {
                        parsed.full_range = true;
                    } else if (range == "LIMITED") {
                        parsed.full_range = false;
                    } else {
                        return "unsupported colour range XCOLORRANGE=" + Shown(range) +
                               " (FULL or LIMITED)";
                    }
                } else if (value.starts_with("YSCSS=")) {
                    subsampling_note = value.substr(6);
                }
                break;
            case 'I':
                parsed.interlace = StreamInterlace(value);
                // StreamInterlace gives kUnknown both for "?" and for a value it does not know;
                // only the first is accepted.
                if (parsed.interlace == Y4mInterlace::kUnknown && value != "?") {
                    return "unsupported interlace tag I" + Shown(value) +
                           " (Ip progressive, It top field first, Ib bottom field first, Im mixed, I? unknown)";
                }
                break;
            case 'F': {
                // Only the report's times read it; a rate that does not parse leaves them unknown.
                const size_t colon = value.find(':');
                // F30000:1001 gives 30000 and 1001. Without a colon the denominator becomes -1,
                // and F0:0 is not positive; either way the rate fields keep what they had.
                const int64_t numerator = WholeNumber(value.substr(0, colon));
                const int64_t denominator =
                    colon == std::string_view::npos ? -1 : WholeNumber(value.substr(colon + 1));
                if (numerator > 0 && denominator > 0) {
                    parsed.rate_numerator = numerator;
                    parsed.rate_denominator = denominator;
                }
                break;
            }
            default:  // A and anything else are carried through unchanged
                break;
        }
    }

    if (width < 0) return "malformed header: no width (W field)";
    if (height < 0) return "malformed header: no height (H field)";
    // The sides are tested before the product, so width * height is at most 2^28 here; two
    // twelve-digit sides would overflow int64_t. 8192x4096 is exactly 2^25 pixels and passes.
    if (width < 1 || height < 1 || width > kMaxFrameSide || height > kMaxFrameSide ||
        width * height > kMaxFramePixels) {
        return "frame size " + std::to_string(width) + "x" + std::to_string(height) +
               " is out of bounds (each side 1 to " + std::to_string(kMaxFrameSide) + ", at most " +
               std::to_string(kMaxFramePixels) + " pixels)";
    }
    parsed.width = static_cast<int32_t>(width);
    parsed.height = static_cast<int32_t>(height);

    // A C field wins over XYSCSS whatever their order in the line, and a C without a value counts
    // as absent.
    const std::string_view tag = !colour_space.empty()      ? colour_space
                                 : !subsampling_note.empty() ? subsampling_note
                                                             : std::string_view("420jpeg");
    if (!ApplyColourSpace(tag, &parsed)) {
        return "unsupported format C" + Shown(tag) +
               " (supported: 420 with any siting, 422, 444, 411 and mono, 8 to 16 bits)";
    }
    *format = std::move(parsed);
    return {};
}
