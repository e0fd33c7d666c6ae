#pragma once

#include <array>
#include <cstddef>

#include "host/filter_table.h"
#include "host/settings.h"
#include "host/thresholds.h"

// The host calls the plug-in's entry point with the 32-bit Windows "stdcall"
// convention; with no arguments it is call-compatible with the C one, and on
// every other platform the macro is empty.
#if defined(_WIN32) && !defined(_WIN64)
#define ROKINA_STDCALL __stdcall
#else
#define ROKINA_STDCALL
#endif

// "ろきなノイズ低減", the filter's name as the host shows it, in Shift-JIS.
inline constexpr char kDisplayNameSjis[] =
    "\x82\xeb\x82\xab\x82\xc8\x83\x6d\x83\x43\x83\x59\x92\xe1\x8c\xb8";

namespace registration_detail {
// The two zero-terminated texts a (A bytes with its terminator) and b as
// one, at compile time.
template <size_t A, size_t B>
constexpr std::array<char, A + B - 1> JoinTexts(const char* a, const char (&b)[B]) {
    std::array<char, A + B - 1> joined{};
    for (size_t i = 0; i + 1 < A; ++i) joined[i] = a[i];
    for (size_t i = 0; i < B; ++i) joined[A - 1 + i] = b[i];
    return joined;
}
template <size_t A, size_t B>
constexpr std::array<char, A + B - 1> Join(const char (&a)[A], const char (&b)[B]) {
    return JoinTexts<A>(a, b);
}
template <size_t A, size_t B>
constexpr std::array<char, A + B - 1> Join(const std::array<char, A>& a, const char (&b)[B]) {
    return JoinTexts<A>(a.data(), b);
}
}  // namespace registration_detail

// "ろきなノイズ低減 version 1.0.0" (with the build's version), in Shift-JIS.
inline constexpr auto kVersionLineSjis =
    registration_detail::Join(kDisplayNameSjis, " version " ROKINA_VERSION);

// "ろきなノイズ低減＋", the name of the second plug-in, rokina_plus.auf: the
// first name and a full-width plus sign, so that both can be installed.
inline constexpr auto kPlusDisplayNameSjis = registration_detail::Join(kDisplayNameSjis, "\x81\x7b");
inline constexpr auto kPlusVersionLineSjis =
    registration_detail::Join(kPlusDisplayNameSjis, " version " ROKINA_VERSION);

// A plug-in's registration record: its name, the five track bars of the
// settings table, the check boxes given, its frame callback and FilterUpdate;
// 0 in every other slot, and the host's three slots empty until it fills them.
constexpr FilterTable FilterRecord(const char* display_name, int32_t check_count, const char* const* check_labels,
                                   const int32_t* check_initial, FrameCallbackFn frame_callback,
                                   const char* version_line) {
    return FilterTable{
        .flag_bits = 0x80000,
        .reserved_4 = 0,
        .reserved_8 = 0,
        .display_name = display_name,
        .track_count = kTrackCount,
        .track_labels = kTrackLabels.data(),
        .track_initial = kTrackInitial.data(),
        .track_min_values = kTrackMinimum.data(),
        .track_max_values = kTrackMaximum.data(),
        .check_count = check_count,
        .check_labels = check_labels,
        .check_initial = check_initial,
        .frame_callback = frame_callback,
        .reserved_52 = 0,
        .reserved_56 = 0,
        .update_callback = FilterUpdate,
        .reserved_64 = 0,
        .track = nullptr,  // filled by the host
        .check = nullptr,  // filled by the host
        .reserved_76 = 0,
        .reserved_80 = 0,
        .version_line = version_line,
        .reserved_88 = 0,
        .reserved_92 = 0,
        .host_services = nullptr,  // filled by the host
        .reserved_100 = {},
    };
}

using GetFilterTableFn = FilterTable*(ROKINA_STDCALL*)();

// The plug-in's one export: the address of its registration record, the same
// on every call.
extern "C" FilterTable* ROKINA_STDCALL GetFilterTable();
