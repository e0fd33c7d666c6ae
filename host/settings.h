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
    const char* meaning;     // in English, for the command line's help and manual
    const char* meaning_ja;  // in Japanese (UTF-8), for the plug-in's readme
};

struct CheckSetting {
    const char* name_sjis;
    const char* name;
    int32_t initial;
    const char* meaning;
    const char* meaning_ja;
};

inline constexpr TrackSetting kTrackSettings[kTrackCount] = {
    {"\x82\xb5\x82\xab\x82\xa2\x92\x6c", "しきい値", 30, 0, 100,
     "impulse threshold: how far a luma spike must stand out (x 10) and how close a pixel "
     "must be to a neighbour frame to count as unchanged (x 2)",
     "ノイズを見分けるしきい値です。輝度が上下のラインからどれだけ突き出ていればノイズの候補とするか"
     "（値 × 10）と、前後どちらかのフレームとの差がどれだけ小さければ動きのない画素として補修しないか"
     "（値 × 2）を決めます。小さくするほど弱いノイズまで補修しますが、細部を誤って直しやすくなります。"},
    {"\x95\x9d", "幅", 6, 1, 20,
     "shortest horizontal run of spike pixels, in pixels, that is repaired",
     "補修する横筋の最短の長さ（画素数）です。ノイズの候補がこの数以上横に続いたときだけ補修します。"
     "大きくすると短いノイズが残り、小さくすると細かい模様を誤って直しやすくなります。"},
    {"\xb2\xdd\xc0\xb0\x4c\x76", "ｲﾝﾀｰLv", 40, 0, 100,
     "comb strength: how strongly lines must zig-zag (x 15) to count as interlace combing",
     "インターレースの縞（コーミング）とみなす強さです。輝度がラインごとにジグザグに変わる大きさが"
     "値 × 15 を超えた箇所を縞として数えます。"},
    {"\xb2\xdd\xc0\xb0\x43\x6e\x74", "ｲﾝﾀｰCnt", 50, 0, 100,
     "comb count: a frame with more than this many comb hits (x 10) is repaired by field",
     "縞として数えた箇所が値 × 10 を超えたフレームをインターレースと判定し、フィールドごとに補修します"
     "（ちょうど同じ数ではインターレースとみなしません）。"},
    {"\x70\x61\x73\x73", "pass", 1, 1, 2, "repair passes per frame",
     "1 フレームに補修をかける回数です。2 にすると、1 回目の結果にもう一度同じ補修をかけます。"},
};

// "ｲﾝﾀｰﾚｰｽ判定表示" holds the byte 0x5C (second byte of 表) unescaped.
inline constexpr CheckSetting kCheckSettings[kCheckCount] = {
    {"\xb2\xdd\xc0\xb0\xda\xb0\xbd", "ｲﾝﾀｰﾚｰｽ", 1,
     "judge interlace combing first and repair combed frames field by field",
     "オンにすると、補修の前にフレームの縞を調べ、インターレースと判定したフレームはフィールドごとに"
     "（2 ライン離れた画素どうしを比べて）補修します。このときは明るいノイズだけを補修します。"
     "オフにすると、縞を調べずにすべてのフレームをプログレッシブとして補修します。"},
    {"\xb2\xdd\xc0\xb0\xda\xb0\xbd\x94\xbb\x92\xe8\x95\x5c\x8e\xa6", "ｲﾝﾀｰﾚｰｽ判定表示", 0,
     "show the comb judgement map instead of the picture (while not saving)",
     "オンにすると、画像の代わりに縞の判定結果を表示します（「ｲﾝﾀｰLv」と「ｲﾝﾀｰCnt」の調整用）。"
     "「ｲﾝﾀｰﾚｰｽ」がオンのときだけ働き、ファイルに保存するときには表示しません。"},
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
