// The registration records as the host reads them from rokina.auf and
// rokina_plus.auf: 35 raw little-endian 32-bit slots, pointers into the
// plug-in's image, and Shift-JIS strings checked by the system's own
// code-page converter.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "host/settings.h"
#include "plugin/tests/plugin_loader.h"

namespace {

// 35 slots of 4 bytes make a record of 140 bytes, with the last slot at byte offset 136.
constexpr int kSlotCount = 35;

struct Image {
    uintptr_t base;
    uintptr_t size;
    // Testing the lower bound first keeps the unsigned difference from wrapping, and comparing the
    // difference avoids an overflow in base + size. With base 0x10000000 and size 0x5000,
    // 0x10004FFF is inside and 0x10005000 is not. A null pointer lies below base and fails.
    bool Holds(uint32_t address) const { return address >= base && address - base < size; }
};

// A module handle is the address the image is mapped at, so its headers can be read in place:
// e_lfanew is the distance from there to the NT headers, which hold the mapped size.
Image ImageOf(HMODULE module) {
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(
        reinterpret_cast<const char*>(module) + dos->e_lfanew);
    return {reinterpret_cast<uintptr_t>(module), nt->OptionalHeader.SizeOfImage};
}

// The slots hold pointers as 32-bit numbers, so turning one back into a pointer depends on the
// test being a 32-bit program like the plug-in.
const char* At(uint32_t address) { return reinterpret_cast<const char*>(uintptr_t{address}); }

// Copies the values out with memcpy, which asks nothing of the alignment or declared type at the
// address. It checks no bounds: the caller must know that count words can be read there.
std::vector<uint32_t> Words(uint32_t address, int count) {
    std::vector<uint32_t> words(static_cast<size_t>(count));
    std::memcpy(words.data(), At(address), words.size() * sizeof(uint32_t));
    return words;
}

std::vector<int32_t> Integers(uint32_t address, int count) {
    std::vector<int32_t> values(static_cast<size_t>(count));
    std::memcpy(values.data(), At(address), values.size() * sizeof(int32_t));
    return values;
}

// The zero-terminated code page 932 text at `address`, decoded by Windows.
std::u16string DecodeShiftJis(const char* text) {
    // The first call only measures. Given -1 as the input length, the converter counts the
    // terminator too, so "pass" gives 5 and the last unit is dropped on return. Invalid bytes give
    // 0, and the marker text returned then matches no expected label, so the comparison fails with
    // a readable message.
    const int length = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (length <= 0) return u"<not valid Shift-JIS>";
    std::vector<wchar_t> wide(static_cast<size_t>(length));
    MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, text, -1, wide.data(), length);
    return std::u16string(wide.begin(), wide.end() - 1);
}

// Suits ASCII only, where each byte is one character with the same value in UTF-16.
std::u16string Widen(const char* ascii) {
    std::u16string wide;
    for (const char* p = ascii; *p != '\0'; ++p) wide.push_back(static_cast<char16_t>(*p));
    return wide;
}

// The byte count is kept apart from the text because the two differ: half-width katakana take one
// byte each and full-width characters two. The seven half-width characters of the first check
// label make 7 bytes, and the four full-width ones added in the second make 7 + 8 = 15.
struct ExpectedText {
    const char16_t* text;
    size_t bytes;  // in Shift-JIS, before the terminator
};

// What one plug-in's record holds beyond what both share (the five track bars).
struct ExpectedRecord {
    const char* name;
    PluginFile plugin;
    ExpectedText display_name;
    std::vector<ExpectedText> check_labels;
    std::vector<int32_t> check_initial;
    const char* const* table_check_labels;  // the settings table's bytes of them
    const char* table_display_name;
};

const ExpectedRecord kRecords[] = {
    {"Rokina", kRokinaPlugin, {u"ろきなノイズ低減", 16},
     {{u"ｲﾝﾀｰﾚｰｽ", 7}, {u"ｲﾝﾀｰﾚｰｽ判定表示", 15}}, {1, 0}, kCheckLabels.data(), kDisplayNameSjis},
    {"RokinaPlus", kPlusPlugin, {u"ろきなノイズ低減＋", 18},
     {{u"ｲﾝﾀｰﾚｰｽ", 7}, {u"ｲﾝﾀｰﾚｰｽ判定表示", 15}, {u"フィールド単位", 14}, {u"動き補償", 8},
      {u"黒以下を保持", 12}, {u"補修箇所表示", 12}},
     {1, 0, 0, 1, 1, 0}, kPlusCheckLabels.data(), kPlusDisplayNameSjis.data()},
};

void PrintTo(const ExpectedRecord& record, std::ostream* out) { *out << record.name; }

class Record : public testing::TestWithParam<ExpectedRecord> {
protected:
    // A fatal failure here keeps the test body from running, so the tests can rely on a loaded
    // module and a filled copy of the record.
    void SetUp() override {
        module_ = LoadPluginModule(GetParam().plugin);
        ASSERT_NE(module_, nullptr);
        const GetFilterTableFn get_filter_table = LoadGetFilterTable(GetParam().plugin);
        ASSERT_NE(get_filter_table, nullptr);
        // The tests read the slots from this copy, taken when each test starts, while the pointers
        // in it still lead into the loaded image.
        std::memcpy(slots_, get_filter_table(), sizeof slots_);
        image_ = ImageOf(module_);
    }

    // Takes a byte offset, which must be a multiple of 4 and at most 136: Slot(36) is slots_[9].
    uint32_t Slot(int offset) const { return slots_[offset / 4]; }

    // The string the pointer at `address` leads to, after checking that both
    // lie in the plug-in's image.
    void ExpectText(uint32_t address, const ExpectedText& expected) const {
        // A failed ASSERT leaves this helper at once, so an address outside the image is reported
        // without being read.
        ASSERT_TRUE(image_.Holds(address)) << std::hex << address;
        const char* text = At(address);
        EXPECT_EQ(std::strlen(text), expected.bytes);
        EXPECT_EQ(DecodeShiftJis(text), expected.text);
    }

    void ExpectTextArray(uint32_t address, const std::vector<ExpectedText>& expected) const {
        ASSERT_TRUE(image_.Holds(address)) << std::hex << address;
        const std::vector<uint32_t> pointers = Words(address, static_cast<int>(expected.size()));
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE("entry " + std::to_string(i));
            ExpectText(pointers[i], expected[i]);
        }
    }

    void ExpectIntegers(uint32_t address, const std::vector<int32_t>& expected) const {
        ASSERT_TRUE(image_.Holds(address)) << std::hex << address;
        EXPECT_EQ(Integers(address, static_cast<int>(expected.size())), expected);
    }

    HMODULE module_ = nullptr;
    uint32_t slots_[kSlotCount] = {};
    Image image_{};
};

TEST_P(Record, ExportByNameAndByOrdinalOneIsTheSameEntry) {
    const FARPROC by_name = GetProcAddress(module_, "GetFilterTable");
    EXPECT_NE(by_name, nullptr);
    // MAKEINTRESOURCEA passes the ordinal in place of the name pointer, which GetProcAddress
    // recognises by its zero high word.
    EXPECT_EQ(GetProcAddress(module_, MAKEINTRESOURCEA(1)), by_name);
    EXPECT_EQ(GetProcAddress(module_, MAKEINTRESOURCEA(2)), nullptr);
}

TEST_P(Record, PluginRunsRelocated) {
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module_);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(
        reinterpret_cast<const char*>(module_) + dos->e_lfanew);
    // If the two were equal, the reservation made before loading would have had no effect, and the
    // pointer checks in the other tests would say nothing about relocation.
    EXPECT_NE(reinterpret_cast<uintptr_t>(module_), uintptr_t{nt->OptionalHeader.ImageBase});
}

TEST_P(Record, HoldsTheNumbersAndZeroElsewhere) {
    EXPECT_EQ(Slot(0), 0x80000u);
    EXPECT_EQ(Slot(16), 5u);
    EXPECT_EQ(Slot(36), GetParam().check_labels.size());
    // Ten slots must point into the image and three hold numbers, which leaves 22 that must be
    // zero. The slots that the host fills are among those 22, so a test that fills them in the
    // same process has to empty them again.
    const std::set<int> pointer_slots = {12, 20, 24, 28, 32, 40, 44, 48, 60, 84};
    const std::set<int> number_slots = {0, 16, 36};
    for (int offset = 0; offset < kSlotCount * 4; offset += 4) {
        if (number_slots.count(offset) != 0) continue;
        if (pointer_slots.count(offset) != 0) {
            EXPECT_TRUE(image_.Holds(Slot(offset))) << "slot " << offset << ": " << std::hex
                                                    << Slot(offset);
        } else {
            EXPECT_EQ(Slot(offset), 0u) << "slot " << offset;
        }
    }
    EXPECT_NE(Slot(48), Slot(60));
}

TEST_P(Record, NamesDecodeFromShiftJis) {
    const ExpectedRecord& expected = GetParam();
    ExpectText(Slot(12), expected.display_name);
    ExpectTextArray(Slot(20), {{u"しきい値", 8},
                               {u"幅", 2},
                               {u"ｲﾝﾀｰLv", 6},
                               {u"ｲﾝﾀｰCnt", 7},
                               {u"pass", 4}});
    ExpectTextArray(Slot(40), expected.check_labels);
    // The text needs a variable of its own because ExpectedText keeps just a pointer to it. The 9
    // added below is the length of " version " with both spaces: a version of three characters
    // after the 16-byte name makes 16 + 9 + 3 = 28 bytes.
    const std::u16string version = std::u16string(expected.display_name.text) + u" version " + Widen(ROKINA_VERSION);
    ExpectText(Slot(84), {version.c_str(), expected.display_name.bytes + 9 + std::strlen(ROKINA_VERSION)});
}

TEST_P(Record, CombMapNameKeepsItsBackslashByteUnescaped) {
    const std::vector<uint32_t> check_labels = Words(Slot(40), 2);
    // The character checked here starts at byte 11, after seven one-byte characters and two of two
    // bytes each: 7 + 4 = 11.
    const std::string name = At(check_labels[1]);
    // 表 is 0x95 0x5C: the second byte is the ASCII backslash, stored as is.
    EXPECT_EQ(name.substr(11, 2), "\x95\x5c");
    // Its second byte is thus at 12, and finding the first backslash there shows that none was put
    // in front of the character.
    EXPECT_EQ(name.find('\\'), 12u);
}

TEST_P(Record, LabelsAreTheSettingsTableBytes) {
    const ExpectedRecord& expected = GetParam();
    const std::vector<uint32_t> track_labels = Words(Slot(20), kTrackCount);
    // Compares the bytes and not the pointers: the plug-in has its own copy of the strings in its
    // image, and the table is the one linked into this program.
    for (int i = 0; i < kTrackCount; ++i) EXPECT_STREQ(At(track_labels[i]), kTrackLabels[i]) << i;
    const int check_count = static_cast<int>(expected.check_labels.size());
    const std::vector<uint32_t> check_labels = Words(Slot(40), check_count);
    for (int i = 0; i < check_count; ++i) EXPECT_STREQ(At(check_labels[i]), expected.table_check_labels[i]) << i;
    EXPECT_STREQ(At(Slot(12)), expected.table_display_name);
}

TEST_P(Record, SettingsArraysHoldDefaultsAndRanges) {
    // The three arrays run in parallel, one entry for each track: initial value, minimum, maximum.
    // The second track starts at 6 and ranges from 1 to 20.
    ExpectIntegers(Slot(24), {30, 6, 40, 50, 1});
    ExpectIntegers(Slot(28), {0, 1, 0, 0, 1});
    ExpectIntegers(Slot(32), {100, 20, 100, 100, 2});
    ExpectIntegers(Slot(44), GetParam().check_initial);
}

INSTANTIATE_TEST_SUITE_P(Plugins, Record, testing::ValuesIn(kRecords),
                         [](const testing::TestParamInfo<ExpectedRecord>& param_info) {
                             return std::string(param_info.param.name);
                         });

// The two plug-ins are files of their own: either can be installed alone, or both.
TEST(Plugins, AreTwoModulesWithTwoRecords) {
    // Two failed loads would both be nullptr, so they fail this comparison as well.
    ASSERT_NE(LoadPluginModule(kRokinaPlugin), LoadPluginModule(kPlusPlugin));
    const GetFilterTableFn rokina = LoadGetFilterTable(kRokinaPlugin);
    const GetFilterTableFn plus = LoadGetFilterTable(kPlusPlugin);
    ASSERT_NE(rokina, nullptr);
    ASSERT_NE(plus, nullptr);
    EXPECT_NE(rokina(), plus());
    EXPECT_STRNE(rokina()->display_name, plus()->display_name);
}

}  // namespace
