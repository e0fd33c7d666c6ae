/*
 * Reads and writes YUV4MPEG2 video on standard streams. ReadY4mHeader has to come first: it turns
 * the text header into a Y4mFormat, whose sizes tell ReadY4mFrame how many bytes make up a frame.
 * The header line is kept in the format, so WriteY4mHeader can repeat it unchanged and
 * MonoFormatLike can derive a luma-only header from it. Faults in the input come back as text for
 * the caller to report.
 */
#include "tools/y4m_stream.h"

#include <charconv>
#include <sstream>

namespace {

constexpr size_t kMaxLineLength = 4096;

// Reads up to and without the next '\n'. False when the stream ends first or
// the line is unreasonably long.
bool ReadLine(std::istream& in, std::string& line) {
    line.clear();
    char c;
    while (in.get(c)) {
        if (c == '\n') return true;
        // A line of exactly 4096 characters still passes if the newline comes next. Input without
        // newlines stops here instead of filling memory.
        if (line.size() >= kMaxLineLength) return false;
        line.push_back(c);
    }
    return false;
}

// False for trailing characters, zero, negative numbers and values beyond int, so 720x and 0 both
// fail; value may have been overwritten by then.
bool ParsePositive(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && value > 0;
}

struct ChromaLayout {
    const char* name;
    int width_shift;   // -1: no chroma planes
    int height_shift;
};

// The first name that begins the tag wins, so the longer 420 names must come before plain 420.
// Otherwise 420jpeg would match 420 and be refused for the leftover 'jpeg'.
constexpr ChromaLayout kLayouts[] = {
    {"420jpeg", 1, 1}, {"420paldv", 1, 1}, {"420mpeg2", 1, 1}, {"420", 1, 1},
    {"422", 1, 0},     {"444", 0, 0},      {"mono", -1, 0},
};

// Splits a colour space tag such as "420p10" into layout and bit depth.
bool ParseColourSpace(const std::string& tag, int& width_shift, int& height_shift,
                      int& bit_depth) {
    for (const ChromaLayout& layout : kLayouts) {
        const std::string name = layout.name;
        if (tag.compare(0, name.size(), name) != 0) continue;
        std::string rest = tag.substr(name.size());
        // For 420p10 the rest is p10, then 10. A bare 420 leaves nothing and means 8 bits.
        if (!rest.empty() && rest[0] == 'p') rest.erase(0, 1);
        if (rest.empty()) {
            bit_depth = 8;
        } else if (!ParsePositive(rest, bit_depth) || bit_depth < 8 || bit_depth > 16) {
            return false;
        }
        width_shift = layout.width_shift;
        height_shift = layout.height_shift;
        return true;
    }
    return false;
}

}  // namespace

std::string ReadY4mHeader(std::istream& in, Y4mFormat& format) {
    std::string line;
    const bool complete = ReadLine(in, line);
    if (line.empty() && !complete) return "no YUV4MPEG2 stream header: the input is empty";
    std::istringstream tokens(line);
    std::string token;
    tokens >> token;
    // Tested before the missing line end, so a file of another kind is reported as that and not as
    // a cut header.
    if (token != "YUV4MPEG2") return "not a YUV4MPEG2 stream: it starts with '" + token.substr(0, 16) + "'";
    if (!complete) return "the stream header line has no end";
    format = Y4mFormat{};
    format.header = line;
    std::string colour_space = "420jpeg";
    while (tokens >> token) {
        const std::string value = token.substr(1);
        switch (token[0]) {
            case 'W':
                if (!ParsePositive(value, format.width)) return "bad frame width '" + token + "'";
                break;
            case 'H':
                if (!ParsePositive(value, format.height)) return "bad frame height '" + token + "'";
                break;
            case 'C':
                colour_space = value;
                break;
            case 'I':
                if (value != "p" && value != "t" && value != "b" && value != "m" && value != "?")
                    return "bad interlace tag '" + token + "'";
                break;
            default:
                break;
        }
    }
    // ParsePositive refuses 0, so a 0 here means that the field was absent.
    if (format.width == 0 || format.height == 0) return "the stream header gives no frame size (W and H)";
    int width_shift = 0;
    int height_shift = 0;
    if (!ParseColourSpace(colour_space, width_shift, height_shift, format.bit_depth))
        return "unsupported colour space 'C" + colour_space + "' (planar 420, 422, 444 or mono, 8 to 16 bits)";
    // Odd sizes round up: a width of 5 with shift 1 gives (5 + 1) >> 1 = 3. Mono skips this and
    // keeps chroma sizes of 0.
    if (width_shift >= 0) {
        format.chroma_width = (format.width + (1 << width_shift) - 1) >> width_shift;
        format.chroma_height = (format.height + (1 << height_shift) - 1) >> height_shift;
    }
    return "";
}

FrameRead ReadY4mFrame(std::istream& in, const Y4mFormat& format, std::vector<uint8_t>& frame,
                       std::string& error) {
    // The end of the stream is clean only here, between frames; once a frame has begun it is an
    // error.
    if (in.peek() == std::char_traits<char>::eof()) return FrameRead::kEnd;
    std::string line;
    if (!ReadLine(in, line) || line.compare(0, 5, "FRAME") != 0 ||
        (line.size() > 5 && line[5] != ' ')) {
        error = "expected a FRAME header, found '" + line.substr(0, 16) + "'";
        return FrameRead::kError;
    }
    // For 352x288 in 8-bit 420 this is 101376 bytes of luma plus 2 * 176 * 144 of chroma, 152064
    // in all.
    frame.resize(format.FrameBytes());
    in.read(reinterpret_cast<char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
    const auto got = static_cast<size_t>(in.gcount());
    if (got != frame.size()) {
        error = "cut short: " + std::to_string(got) + " of " + std::to_string(frame.size()) +
                " bytes of picture data";
        return FrameRead::kError;
    }
    return FrameRead::kFrame;
}

void WriteY4mHeader(std::ostream& out, const Y4mFormat& format) { out << format.header << '\n'; }

// Writes a bare FRAME line, so parameters from the input's frame headers are not carried over.
void WriteY4mFrame(std::ostream& out, const std::vector<uint8_t>& frame) {
    out << "FRAME\n";
    out.write(reinterpret_cast<const char*>(frame.data()), static_cast<std::streamsize>(frame.size()));
}

// Bit depth and chroma sizes keep their defaults, so FrameBytes comes to width times height. The C
// field gives way to Cmono, and fields outside the list below, such as X, are dropped.
Y4mFormat MonoFormatLike(const Y4mFormat& format) {
    Y4mFormat mono;
    mono.width = format.width;
    mono.height = format.height;
    mono.header = "YUV4MPEG2";
    std::istringstream tokens(format.header);
    std::string token;
    tokens >> token;
    while (tokens >> token) {
        if (token[0] == 'W' || token[0] == 'H' || token[0] == 'F' || token[0] == 'I' || token[0] == 'A')
            mono.header += " " + token;
    }
    mono.header += " Cmono";
    return mono;
}
