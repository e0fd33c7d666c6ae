// The registration record as the host reads it from rokina.auf: 35 raw
// little-endian 32-bit slots, pointers into the plug-in's image, and
// Shift-JIS strings checked by the system's own code-page converter.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "host/settings.h"
#include "plugin/tests/plugin_loader.h"

namespace {

constexpr int kSlotCount = 35;

struct Image {
    uintptr_t base;
    uintptr_t size;
    bool Holds(uint32_t address) const { return address >= base && address - base < size; }
};

Image ImageOf(HMODULE module) {
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(
        reinterpret_cast<const char*>(module) + dos->e_lfanew);
    return {reinterpret_cast<uintptr_t>(module), nt->OptionalHeader.SizeOfImage};
}

const char* At(uint32_t address) { return reinterpret_cast<const char*>(uintptr_t{address}); }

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
    const int length = MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, text, -1, nullptr, 0);
    if (length <= 0) return u"<not valid Shift-JIS>";
    std::vector<wchar_t> wide(static_cast<size_t>(length));
    MultiByteToWideChar(932, MB_ERR_INVALID_CHARS, text, -1, wide.data(), length);
    return std::u16string(wide.begin(), wide.end() - 1);
}

std::u16string Widen(const char* ascii) {
    std::u16string wide;
    for (const char* p = ascii; *p != '\0'; ++p) wide.push_back(static_cast<char16_t>(*p));
    return wide;
}

struct ExpectedText {
    const char16_t* text;
    size_t bytes;  // in Shift-JIS, before the terminator
};

class Record : public testing::Test {
protected:
    void SetUp() override {
        module_ = LoadPluginModule();
        ASSERT_NE(module_, nullptr);
        const GetFilterTableFn get_filter_table = LoadGetFilterTable();
        ASSERT_NE(get_filter_table, nullptr);
        std::memcpy(slots_, get_filter_table(), sizeof slots_);
        image_ = ImageOf(module_);
    }

    uint32_t Slot(int offset) const { return slots_[offset / 4]; }

    // The string the pointer at `address` leads to, after checking that both
    // lie in the plug-in's image.
    void ExpectText(uint32_t address, const ExpectedText& expected) const {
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

TEST(Export, ByNameAndByOrdinalOneIsTheSameEntry) {
    HMODULE module = LoadPluginModule();
    ASSERT_NE(module, nullptr);
    const FARPROC by_name = GetProcAddress(module, "GetFilterTable");
    EXPECT_NE(by_name, nullptr);
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(1)), by_name);
    EXPECT_EQ(GetProcAddress(module, MAKEINTRESOURCEA(2)), nullptr);
}

TEST(Export, PluginRunsRelocated) {
    HMODULE module = LoadPluginModule();
    ASSERT_NE(module, nullptr);
    const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS32*>(
        reinterpret_cast<const char*>(module) + dos->e_lfanew);
    EXPECT_NE(reinterpret_cast<uintptr_t>(module), uintptr_t{nt->OptionalHeader.ImageBase});
}

TEST_F(Record, HoldsTheNumbersAndZeroElsewhere) {
    EXPECT_EQ(Slot(0), 0x80000u);
    EXPECT_EQ(Slot(16), 5u);
    EXPECT_EQ(Slot(36), 2u);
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

TEST_F(Record, NamesDecodeFromShiftJis) {
    ExpectText(Slot(12), {u"ろきなノイズ低減", 16});
    ExpectTextArray(Slot(20), {{u"しきい値", 8},
                               {u"幅", 2},
                               {u"ｲﾝﾀｰLv", 6},
                               {u"ｲﾝﾀｰCnt", 7},
                               {u"pass", 4}});
    ExpectTextArray(Slot(40), {{u"ｲﾝﾀｰﾚｰｽ", 7}, {u"ｲﾝﾀｰﾚｰｽ判定表示", 15}});
    const std::u16string version = u"ろきなノイズ低減 version " + Widen(ROKINA_VERSION);
    ExpectText(Slot(84), {version.c_str(), 16 + 9 + std::strlen(ROKINA_VERSION)});
}

TEST_F(Record, CombMapNameKeepsItsBackslashByteUnescaped) {
    const std::vector<uint32_t> check_labels = Words(Slot(40), 2);
    const std::string name = At(check_labels[1]);
    // 表 is 0x95 0x5C: the second byte is the ASCII backslash, stored as is.
    EXPECT_EQ(name.substr(11, 2), "\x95\x5c");
    EXPECT_EQ(name.find('\\'), 12u);
}

TEST_F(Record, LabelsAreTheSettingsTableBytes) {
    const std::vector<uint32_t> track_labels = Words(Slot(20), kTrackCount);
    for (int i = 0; i < kTrackCount; ++i) EXPECT_STREQ(At(track_labels[i]), kTrackLabels[i]) << i;
    const std::vector<uint32_t> check_labels = Words(Slot(40), kCheckCount);
    for (int i = 0; i < kCheckCount; ++i) EXPECT_STREQ(At(check_labels[i]), kCheckLabels[i]) << i;
    EXPECT_STREQ(At(Slot(12)), kDisplayNameSjis);
}

TEST_F(Record, SettingsArraysHoldDefaultsAndRanges) {
    ExpectIntegers(Slot(24), {30, 6, 40, 50, 1});
    ExpectIntegers(Slot(28), {0, 1, 0, 0, 1});
    ExpectIntegers(Slot(32), {100, 20, 100, 100, 2});
    ExpectIntegers(Slot(44), {1, 0});
}

}  // namespace
