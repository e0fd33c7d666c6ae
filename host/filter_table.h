/*
 * Fixes the memory layout that plug-in and host share: FilterRecord builds the record as a
 * constant, GetFilterTable hands out its address, and both callbacks receive a pointer to such a
 * record. Fields must keep their order and width, since the host finds them by offset; the
 * assertions check this where pointers are 32 bits wide.
 */
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/frame_proc_info.h"
#include "host/host_services.h"

// Declared ahead because the callback types take a pointer to the record that stores them.
struct FilterTable;

extern "C" {
using FrameCallbackFn = int (*)(FilterTable* table, FrameProcInfo* info);
using UpdateCallbackFn = int (*)(FilterTable* table);
}

// The registration record the host reads from the plug-in: 35 32-bit slots on
// the host's platform. The host fills track, check and host_services; the
// filter only reads them, through the record pointer each callback receives.
struct FilterTable {
    uint32_t flag_bits;
    int32_t reserved_4;
    int32_t reserved_8;
    const char* display_name;
    // Length of the four parallel arrays below; entry i of each describes track[i].
    int32_t track_count;
    const char* const* track_labels;
    const int32_t* track_initial;
    const int32_t* track_min_values;
    const int32_t* track_max_values;
    int32_t check_count;
    const char* const* check_labels;
    const int32_t* check_initial;
    FrameCallbackFn frame_callback;
    int32_t reserved_52;
    int32_t reserved_56;
    UpdateCallbackFn update_callback;
    int32_t reserved_64;
    // Values may lie outside the declared range, so ScaledTrack wraps instead of overflowing.
    int32_t* track;
    int32_t* check;
    int32_t reserved_76;
    int32_t reserved_80;
    const char* version_line;
    int32_t reserved_88;
    int32_t reserved_92;
    HostServices* host_services;
    int32_t reserved_100[10];
};

#if INTPTR_MAX == INT32_MAX
// 35 slots of 4 bytes; the last ten start at byte 100.
static_assert(sizeof(FilterTable) == 140);
static_assert(offsetof(FilterTable, flag_bits) == 0);
static_assert(offsetof(FilterTable, display_name) == 12);
static_assert(offsetof(FilterTable, track_count) == 16);
static_assert(offsetof(FilterTable, track_labels) == 20);
static_assert(offsetof(FilterTable, track_initial) == 24);
static_assert(offsetof(FilterTable, track_min_values) == 28);
static_assert(offsetof(FilterTable, track_max_values) == 32);
static_assert(offsetof(FilterTable, check_count) == 36);
static_assert(offsetof(FilterTable, check_labels) == 40);
static_assert(offsetof(FilterTable, check_initial) == 44);
static_assert(offsetof(FilterTable, frame_callback) == 48);
static_assert(offsetof(FilterTable, update_callback) == 60);
static_assert(offsetof(FilterTable, track) == 68);
static_assert(offsetof(FilterTable, check) == 72);
static_assert(offsetof(FilterTable, version_line) == 84);
static_assert(offsetof(FilterTable, host_services) == 96);
#endif
