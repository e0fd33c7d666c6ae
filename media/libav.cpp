/*
 * Text helpers for messages: they turn a libav error code, a stream or a time in seconds into a
 * string and touch no shared state.
 */
#include "media/libav.h"

#include <cstdio>

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

std::string StreamName(const AVStream* stream) {
    const char* type = av_get_media_type_string(stream->codecpar->codec_type);
    // A stream of no codec libav knows is named by its tag ("tmcd"), where it has one.
    char tag[AV_FOURCC_MAX_STRING_SIZE] = {};
    const bool tagged = stream->codecpar->codec_id == AV_CODEC_ID_NONE && stream->codecpar->codec_tag != 0;
    if (tagged) av_fourcc_make_string(tag, stream->codecpar->codec_tag);
    return "stream " + std::to_string(stream->index) + " (" + (type != nullptr ? type : "data") + ", " +
           (tagged ? tag : avcodec_get_name(stream->codecpar->codec_id)) + ")";
}

std::string ClockTime(double seconds) {
    if (seconds < 0) return "unknown time";
    // Adding 0.5 before the cast rounds to the nearest millisecond, and splitting the whole count
    // afterwards carries correctly: 59.9996 s becomes 60000 ms and prints 00:01:00.000, not
    // 00:00:60.000.
    const auto milliseconds = static_cast<long long>(seconds * 1000 + 0.5);
    char text[32];
    std::snprintf(text, sizeof text, "%02lld:%02lld:%02lld.%03lld", milliseconds / 3600000,
                  milliseconds / 60000 % 60, milliseconds / 1000 % 60, milliseconds % 1000);
    return text;
}
