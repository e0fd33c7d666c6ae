#pragma once

#include <cstdio>
#include <string>

// Whether the output would overwrite the input: the same file on the same
// device, reached through any path, link or standard stream. Only regular
// files count (writing /dev/null while reading it is no loss). `input` is the
// open input, `input_path` its path ("-": standard input); `output` is the
// output's path ("-": standard output), which need not exist. Returns the
// message that refuses the run, or an empty string.
std::string OutputIsInput(std::FILE* input, const std::string& input_path, const std::string& output);
