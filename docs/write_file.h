#pragma once

#include <string_view>

// Writes `bytes` to the file at `path`, replacing it; false when any step fails.
bool WriteFile(const char* path, std::string_view bytes);
