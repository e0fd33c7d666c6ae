// readme.txt as Windows Notepad and a Japanese user read it: UTF-8 behind a
// byte-order mark, CRLF line ends, every section, and every setting of the
// settings table with the name the editor shows, its range, its default and
// its Japanese meaning.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "docs/japanese_wrap.h"
#include "host/settings.h"

namespace {

// Binary mode keeps the CR bytes that the line-end test looks for; text mode on Windows would turn
// CRLF into LF. A file that cannot be opened gives an empty string, which SetUp catches by its
// size check.
std::string ReadFile(const char* path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << file.rdbuf();
    return bytes.str();
}

// Whether `text` is well-formed UTF-8: no stray continuation bytes, no
// overlong forms, no surrogates, nothing beyond U+10FFFF.
bool IsUtf8(const std::string& text) {
    // Each pass starts at the first byte of a character, because i moves on by whole sequences. A
    // continuation byte found here is therefore a stray one and falls through to the final else,
    // as do 0xc0 and 0xc1, which could only begin overlong forms.
    for (size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        size_t length = 0;
        char32_t code = 0;
        if (lead < 0x80) {
            length = 1;
        } else if (lead >= 0xc2 && lead < 0xe0) {
            length = 2;
        } else if (lead >= 0xe0 && lead < 0xf0) {
            length = 3;
        } else if (lead >= 0xf0 && lead < 0xf5) {
            length = 4;
        } else {
            return false;
        }
        // The shifted mask keeps the payload bits of the lead byte. For "■" (e2 96 a0) length is
        // 3, the mask is 0x0f and code starts as 2; the two continuation bytes then make it 0x96
        // and 0x25a0.
        code = length == 1 ? lead : lead & (0x7f >> length);
        // A sequence cut off by the end of the text fails here, which also keeps text[i + k] below
        // in range.
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xc0) != 0x80) return false;
            code = (code << 6) | (next & 0x3f);
        }
        // Indexed by length, so entry 0 only fills the place. A code below its entry is overlong:
        // e0 80 80 decodes to 0, less than 0x800.
        const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < smallest[length] || code > 0x10ffff || (code >= 0xd800 && code < 0xe000)) return false;
        i += length;
    }
    return true;
}

// Lets a meaning be found wherever the prose was wrapped and indented. Going byte by byte cannot
// damage Japanese text, since the bytes of a multi-byte UTF-8 character are all 0x80 or above; the
// full-width space stays for the same reason.
std::string WithoutSpaces(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c != ' ' && c != '\r' && c != '\n') out += c;
    }
    return out;
}

class ReadmeTxt : public testing::Test {
protected:
    // Runs before each test, and a failed ASSERT here keeps the test body from running. The size
    // check must come before substr(3), which throws on a shorter string.
    void SetUp() override {
        // ROKINA_README_TXT names another file (the one in a package) instead of the build tree's.
        const char* path = std::getenv("ROKINA_README_TXT");
        if (path == nullptr || *path == '\0') path = ROKINA_README_TXT;
        bytes_ = ReadFile(path);
        ASSERT_GT(bytes_.size(), 3u) << "cannot read " << path;
        text_ = bytes_.substr(3);
    }

    // The text from the heading "■name" to the next heading.
    std::string Section(const std::string& name) const {
        // The mark and both line ends are part of the search, so "設定項目" does not match the longer
        // heading that ends with the same words. A missing heading gives an empty section, in
        // which later searches fail.
        const size_t start = text_.find("\r\n■" + name + "\r\n");
        if (start == std::string::npos) return {};
        // Starting two bytes on skips the CRLF before this heading, which would otherwise be found
        // again as the end.
        const size_t end = text_.find("\r\n■", start + 2);
        return text_.substr(start, end == std::string::npos ? std::string::npos : end - start);
    }

    std::string bytes_;
    std::string text_;  // after the byte-order mark
};

TEST_F(ReadmeTxt, IsUtf8WithByteOrderMarkAndCrlfLines) {
    EXPECT_EQ(bytes_.substr(0, 3), "\xef\xbb\xbf");
    EXPECT_TRUE(IsUtf8(text_));
    // getline returns a last line without its LF just like a complete one, so the loop below could
    // not notice that it is missing.
    ASSERT_TRUE(text_.ends_with("\r\n"));
    std::istringstream lines(text_);
    int number = 0;
    for (std::string line; std::getline(lines, line);) {
        ++number;
        // getline removes only the LF. This has to be an ASSERT, because pop_back on an empty line
        // is undefined.
        ASSERT_TRUE(line.ends_with('\r')) << "line " << number << " does not end with CRLF: " << line;
        line.pop_back();
        EXPECT_EQ(line.find('\r'), std::string::npos) << "stray CR in line " << number;
        // Commands (indented by four) may be wider; prose is wrapped.
        if (!line.starts_with("    rokina.exe") && !line.starts_with("    ffmpeg")) {
            EXPECT_LE(DisplayWidth(line), 78u) << "line " << number << " is too wide: " << line;
        }
        // Closing punctuation never begins a wrapped line.
        const std::string body = line.substr(std::min(line.find_first_not_of(' '), line.size()));
        for (const char* closing : {"、", "。", "）", "」"}) {
            EXPECT_FALSE(body.starts_with(closing)) << "line " << number << " begins with " << closing;
        }
    }
}

TEST_F(ReadmeTxt, HasEverySectionInOrder) {
    size_t previous = 0;
    for (const char* name : {"概要", "どちらを使うか", "導入方法", "設定項目", "ろきなノイズ低減＋の設定項目", "調整のこつ",
                             "動作環境", "更新履歴", "ライセンス"}) {
        // Each search starts from the top of the text, so a misplaced section is reported as out
        // of order and not as missing.
        const size_t at = text_.find("\r\n■" + std::string(name) + "\r\n");
        ASSERT_NE(at, std::string::npos) << "no section " << name;
        EXPECT_GT(at, previous) << name << " out of order";
        previous = at;
    }
    EXPECT_NE(text_.find("version " ROKINA_VERSION), std::string::npos);
    EXPECT_NE(Section("更新履歴").find("version " ROKINA_VERSION), std::string::npos)
        << "the change history does not name this version";
}

// The check boxes of `table`, each with its default and meaning, in `section`.
void ExpectCheckBoxes(const std::string& section, const CheckSetting* table, int count) {
    // The flat copy serves only the wrapped meanings; names and defaults are looked up in the
    // original, where line positions count.
    const std::string flat = WithoutSpaces(section);
    for (int i = 0; i < count; ++i) {
        const CheckSetting& setting = table[i];
        const size_t at = section.find("「" + std::string(setting.name) + "」（チェックボックス）");
        ASSERT_NE(at, std::string::npos) << setting.name;
        const std::string initial = std::string("初期値：") + (CheckIsOn(setting.initial) ? "オン" : "オフ");
        // The 6 is the CRLF plus four spaces, so the default must open the first indented line
        // after the name. If neither is found, npos + 6 wraps round to 5 and the comparison still
        // fails.
        EXPECT_EQ(section.find(initial, at), section.find("\r\n    ", at) + 6) << setting.name;
        EXPECT_NE(flat.find(WithoutSpaces(setting.meaning_ja)), std::string::npos) << setting.name;
    }
}

TEST_F(ReadmeTxt, ListsEverySettingWithRangeDefaultAndMeaning) {
    const std::string settings = Section("設定項目");
    const std::string flat = WithoutSpaces(settings);
    for (const TrackSetting& setting : kTrackSettings) {
        const size_t at = settings.find("「" + std::string(setting.name) + "」（トラックバー）");
        ASSERT_NE(at, std::string::npos) << setting.name;
        const std::string range = "範囲：" + std::to_string(setting.minimum) + "～" +
                                  std::to_string(setting.maximum) + "　初期値：" +
                                  std::to_string(setting.initial);
        EXPECT_EQ(settings.find(range, at), settings.find("\r\n    ", at) + 6) << setting.name;
        EXPECT_NE(flat.find(WithoutSpaces(setting.meaning_ja)), std::string::npos) << setting.name;
    }
    ExpectCheckBoxes(settings, kCheckSettings, kCheckCount);
}

TEST_F(ReadmeTxt, ListsEveryCheckBoxOfThePlusPluginAndItsTrackBars) {
    const std::string settings = Section("ろきなノイズ低減＋の設定項目");
    ExpectCheckBoxes(settings, kPlusCheckSettings, kPlusCheckCount);
    const std::string flat = WithoutSpaces(settings);
    for (const TrackSetting& setting : kTrackSettings) {
        // Track bars need only be named in this section. The name is compared as it is with text
        // that has lost its spaces, so it must contain no ASCII space.
        EXPECT_NE(flat.find("「" + std::string(setting.name) + "」"), std::string::npos) << setting.name;
    }
}

// Which plug-in to choose, with the measured difference for each kind of footage.
TEST_F(ReadmeTxt, SaysWhichPluginToChooseAndWhy) {
    const std::string choice = WithoutSpaces(Section("どちらを使うか"));
    // These figures are written out here and not taken from a table, so a new measurement in the
    // readme means changing this list too.
    for (const char* figure : {"36.9%から70.5%", "73.0%から84.8%", "5.5%から0.04%", "黒より暗い輝度"}) {
        EXPECT_NE(choice.find(figure), std::string::npos) << figure;
    }
    EXPECT_NE(choice.find("ろきなノイズ低減＋」を使ってください"), std::string::npos);
    const std::string overview = Section("概要");
    for (const char* file : {"rokina.auf", "rokina_plus.auf", "rokina.exe"}) {
        EXPECT_NE(overview.find(file), std::string::npos) << file;
    }
}

}  // namespace
