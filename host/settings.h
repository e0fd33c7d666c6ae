#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

// The filter's settings as the host shows them: five track bars and two check
// boxes. This is the one table of names, defaults and ranges; the registration
// record, the command-line host and the documentation all read it.

enum TrackIndex : int {
    kTrackThreshold = 0,  // impulse threshold: spike_level and still_level
    kTrackMinRun = 1,     // shortest run of repaired pixels that is accepted
    kTrackCombLevel = 2,  // comb strength: comb_level
    kTrackCombCount = 3,  // comb hits (x 10) a frame must exceed to be combed
    kTrackPasses = 4,     // repair passes per frame
    kTrackCount = 5,
};

enum CheckIndex : int {
    kCheckInterlace = 0,    // judge combing and repair combed frames by field
    kCheckShowCombMap = 1,  // show the comb judgement map instead of the picture
    kCheckCount = 2,
};

struct TrackSetting {
    const char* name_sjis;  // zero-terminated Shift-JIS, as the host shows it
    const char* name;       // the same name in UTF-8
    int32_t initial;
    int32_t minimum;
    int32_t maximum;
    const char* meaning;
};

struct CheckSetting {
    const char* name_sjis;
    const char* name;
    int32_t initial;
    const char* meaning;
};

inline constexpr TrackSetting kTrackSettings[kTrackCount] = {
    {"\x82\xb5\x82\xab\x82\xa2\x92\x6c", "しきい値", 30, 0, 100,
     "impulse threshold: how far a luma spike must stand out (x 10) and how close a pixel "
     "must be to a neighbour frame to count as unchanged (x 2)"},
    {"\x95\x9d", "幅", 6, 1, 20,
     "shortest horizontal run of spike pixels, in pixels, that is repaired"},
    {"\xb2\xdd\xc0\xb0\x4c\x76", "ｲﾝﾀｰLv", 40, 0, 100,
     "comb strength: how strongly lines must zig-zag (x 15) to count as interlace combing"},
    {"\xb2\xdd\xc0\xb0\x43\x6e\x74", "ｲﾝﾀｰCnt", 50, 0, 100,
     "comb count: a frame with more than this many comb hits (x 10) is repaired by field"},
    {"\x70\x61\x73\x73", "pass", 1, 1, 2, "repair passes per frame"},
};

// "ｲﾝﾀｰﾚｰｽ判定表示" holds the byte 0x5C (second byte of 表) unescaped.
inline constexpr CheckSetting kCheckSettings[kCheckCount] = {
    {"\xb2\xdd\xc0\xb0\xda\xb0\xbd", "ｲﾝﾀｰﾚｰｽ", 1,
     "judge interlace combing first and repair combed frames field by field"},
    {"\xb2\xdd\xc0\xb0\xda\xb0\xbd\x94\xbb\x92\xe8\x95\x5c\x8e\xa6", "ｲﾝﾀｰﾚｰｽ判定表示", 0,
     "show the comb judgement map instead of the picture (while not saving)"},
};

namespace settings_detail {
template <typename Row, size_t N, typename Field>
constexpr auto Column(const Row (&rows)[N], Field Row::*field) {
    std::array<Field, N> column{};
    for (size_t i = 0; i < N; ++i) column[i] = rows[i].*field;
    return column;
}
}  // namespace settings_detail

// The columns of the table as the arrays the registration record points to.
inline constexpr auto kTrackLabels =
    settings_detail::Column(kTrackSettings, &TrackSetting::name_sjis);
inline constexpr auto kTrackInitial =
    settings_detail::Column(kTrackSettings, &TrackSetting::initial);
inline constexpr auto kTrackMinimum =
    settings_detail::Column(kTrackSettings, &TrackSetting::minimum);
inline constexpr auto kTrackMaximum =
    settings_detail::Column(kTrackSettings, &TrackSetting::maximum);
inline constexpr auto kCheckLabels =
    settings_detail::Column(kCheckSettings, &CheckSetting::name_sjis);
inline constexpr auto kCheckInitial =
    settings_detail::Column(kCheckSettings, &CheckSetting::initial);

// A track value times its scale, wrapping in 32 bits as the host's own
// integers do. The filter does not clamp settings, so a value far out of
// range must give some threshold rather than undefined behaviour.
constexpr int32_t ScaledTrack(int32_t value, int32_t scale) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) * static_cast<uint32_t>(scale));
}

// A check box counts as on only when its value is exactly 1.
constexpr bool CheckIsOn(int32_t value) { return value == 1; }
