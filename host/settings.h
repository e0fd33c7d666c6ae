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

// The check boxes of rokina_plus.auf, the second plug-in: the frame path of
// rokina's defaults in the editor. Its track bars are the five above; its
// first two boxes carry the names and defaults of the two above (the first
// with what it does there: a combed frame is repaired as two field pictures),
// the others choose what rokina's options choose.
enum PlusCheckIndex : int {
    kPlusCheckInterlace = 0,     // judge combing; a combed frame is repaired by field
    kPlusCheckShowCombMap = 1,   // show the comb judgement map instead of the picture
    kPlusCheckFields = 2,        // every frame by field, whatever the judgement
    kPlusCheckMotion = 3,        // neighbour frames moved onto the frame before they are compared
    kPlusCheckKeepFootroom = 4,  // luma below black that the filter only lifted to black stays as it came
    kPlusCheckShowRepairs = 5,   // the tuning view: repaired pixels painted magenta
    kPlusCheckCount = 6,
};

inline constexpr CheckSetting kPlusCheckSettings[kPlusCheckCount] = {
    {kCheckSettings[kCheckInterlace].name_sjis, kCheckSettings[kCheckInterlace].name,
     kCheckSettings[kCheckInterlace].initial,
     "judge interlace combing first; a combed frame is split into its two fields, each repaired as a "
     "picture of its own with the same field of the frames before and after, and woven back",
     "オンにすると、補修の前にフレームの縞を調べ、インターレースと判定したフレームは 2 つのフィールドに"
     "分けて、それぞれを前後のフレームの同じフィールドと比べる 1 枚の画として補修し、元のフレームに"
     "戻します（明るいノイズも暗いノイズも直します）。判定されなかったフレームはフレーム単位で補修します。"
     "オフにすると縞を調べず、「フィールド単位」もオフなら、すべてのフレームをフレーム単位で補修します。"},
    kCheckSettings[kCheckShowCombMap],
    {"\x83\x74\x83\x42\x81\x5b\x83\x8b\x83\x68\x92\x50\x88\xca", "フィールド単位", 0,
     "repair every frame by field, whatever the comb judgement says (for footage known to be interlaced)",
     "オンにすると、縞の判定によらず、すべてのフレームを 2 つのフィールドに分けて補修します。"
     "素材がインターレースとわかっているとき（ビデオテープの取り込みはたいていそうです）に使います。"
     "縞の少ない動きのない場面も、フィールドごとに補修されます。"},
    {"\x93\xae\x82\xab\x95\xe2\x8f\x9e", "動き補償", 1,
     "move the frames before and after onto the frame by block motion estimation before comparing, so "
     "that moving detail (rolling credits, pans) is not taken for a dropout",
     "オンにすると、前後のフレームをブロックごとの動き検出で今のフレームに合わせてから比べます。"
     "スクロールする字幕やパンのように動く細い横線を、ノイズと取り違えて消すことがなくなります。"
     "オフにすると前後のフレームをそのまま比べます（そのぶん速くなります）。"},
    {"\x8d\x95\x88\xc8\x89\xba\x82\xf0\x95\xdb\x8e\x9d", "黒以下を保持", 1,
     "keep luma below black as it came where the filter only lifted it to black",
     "オンにすると、黒より暗い輝度（負の値）のうち、フィルタが黒にそろえただけの画素を元の値に"
     "戻します。ノイズを直した画素のほかは何も変わりません。オフにすると、フィルタが黒にそろえた値の"
     "ままになります（「ろきなノイズ低減」と同じです）。"},
    {"\x95\xe2\x8f\x43\x89\xd3\x8f\x8a\x95\x5c\x8e\xa6", "補修箇所表示", 0,
     "the tuning view: every repaired pixel painted magenta through its chroma (never while saving)",
     "オンにすると、補修した画素を赤紫（マゼンタ）に塗って表示します。色差だけを塗るので、画は見えた"
     "ままです。「しきい値」と「幅」の調整用で、ファイルに保存するときには塗りません。"},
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
inline constexpr auto kPlusCheckLabels =
    settings_detail::Column(kPlusCheckSettings, &CheckSetting::name_sjis);
inline constexpr auto kPlusCheckInitial =
    settings_detail::Column(kPlusCheckSettings, &CheckSetting::initial);

// A track value times its scale, wrapping in 32 bits as the host's own
// integers do. The filter does not clamp settings, so a value far out of
// range must give some threshold rather than undefined behaviour.
constexpr int32_t ScaledTrack(int32_t value, int32_t scale) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) * static_cast<uint32_t>(scale));
}

// A check box counts as on only when its value is exactly 1.
constexpr bool CheckIsOn(int32_t value) { return value == 1; }
