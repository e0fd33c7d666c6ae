#pragma once

#include <array>
#include <cstddef>

#include "host/filter_table.h"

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
// The two zero-terminated texts a and b as one, at compile time.
template <size_t A, size_t B>
constexpr std::array<char, A + B - 1> Join(const char (&a)[A], const char (&b)[B]) {
    std::array<char, A + B - 1> joined{};
    for (size_t i = 0; i + 1 < A; ++i) joined[i] = a[i];
    for (size_t i = 0; i < B; ++i) joined[A - 1 + i] = b[i];
    return joined;
}
}  // namespace registration_detail

// "ろきなノイズ低減 version 1.0.0" (with the build's version), in Shift-JIS.
inline constexpr auto kVersionLineSjis =
    registration_detail::Join(kDisplayNameSjis, " version " ROKINA_VERSION);

using GetFilterTableFn = FilterTable*(ROKINA_STDCALL*)();

// The plug-in's one export: the address of its registration record, the same
// on every call.
extern "C" FilterTable* ROKINA_STDCALL GetFilterTable();
