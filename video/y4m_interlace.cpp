/*
 * Maps the interlace tags of stream and frame headers to one enum, and the enum to text for
 * messages. A stream value must match a single letter exactly, while a frame's tag is first
 * searched for among its parameters. Anything not recognised becomes kUnknown, so it is up to the
 * caller whether that is an error.
 */
#include "video/y4m_interlace.h"

Y4mInterlace StreamInterlace(std::string_view value) {
    if (value == "p") return Y4mInterlace::kProgressive;
    if (value == "t") return Y4mInterlace::kTopFirst;
    if (value == "b") return Y4mInterlace::kBottomFirst;
    if (value == "m") return Y4mInterlace::kMixed;
    return Y4mInterlace::kUnknown;
}

Y4mInterlace FrameInterlace(std::string_view frame_parameters) {
    while (!frame_parameters.empty()) {
        const size_t start = frame_parameters.find_first_not_of(' ');
        if (start == std::string_view::npos) break;
        frame_parameters.remove_prefix(start);
        const size_t end = frame_parameters.find(' ');
        const std::string_view tag = frame_parameters.substr(0, end);
        frame_parameters = end == std::string_view::npos ? std::string_view{} : frame_parameters.substr(end);
        if (tag.size() != 4 || tag[0] != 'I') continue;
        const char presentation = tag[1];
        const char temporal = tag[2];
        const char spatial = tag[3];
        if (std::string_view("tTbB123").find(presentation) == std::string_view::npos ||
            (spatial != 'p' && spatial != 'i' && spatial != '?')) {
            return Y4mInterlace::kUnknown;
        }
        if (temporal == 'p') return Y4mInterlace::kProgressive;
        if (temporal != 'i') return Y4mInterlace::kUnknown;
        return presentation == 'b' || presentation == 'B' ? Y4mInterlace::kBottomFirst : Y4mInterlace::kTopFirst;
    }
    return Y4mInterlace::kUnknown;
}

const char* InterlaceName(Y4mInterlace interlace) {
    switch (interlace) {
        case Y4mInterlace::kProgressive:
            return "Ip, progressive";
        case Y4mInterlace::kTopFirst:
            return "It, top field first";
        case Y4mInterlace::kBottomFirst:
            return "Ib, bottom field first";
        case Y4mInterlace::kMixed:
            return "Im, mixed";
        case Y4mInterlace::kUnknown:
            break;
    }
    return "no interlace tag";
}
