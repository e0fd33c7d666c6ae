#pragma once

#include <functional>
#include <string>
#include <string_view>

// What the generators of the Windows packages' readmes share.

// `text` with every `from` replaced by `to`.
std::string ReplaceAll(std::string text, std::string_view from, std::string_view to);

// The program `PROGRAM TEMPLATE OUTPUT`: reads TEMPLATE, replaces "@VERSION@"
// by the version, hands the text to `lay` and writes what it returns to
// OUTPUT as Windows Notepad reads it best, with CRLF line ends, behind
// `prefix` (a byte-order mark, or nothing). Returns the exit status.
int WriteWindowsReadme(int argc, char** argv, std::string_view prefix,
                       const std::function<std::string(const std::string&)>& lay);
