#pragma once

#include <cstdio>
#include <ostream>
#include <string>

#include "tools/streak_painter.h"
#include "video/byte_source.h"

// Copies the Y4M stream `in` to `noisy` with streaks drawn into the luma of
// every frame, and writes what was drawn to `mask` as an 8-bit mono Y4M
// stream (255 = drawn). Every complete frame is written; a broken header or
// frame is reported on `errors`, naming `input_name`. Returns the exit status.
int RunStreaks(const ByteSource& in, const std::string& input_name, std::FILE* noisy, std::FILE* mask,
               const StreakOptions& options, std::ostream& errors);
