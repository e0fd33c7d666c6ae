#pragma once

#include <cstdio>

// The few places where the operating system shows through.

// Standard input and output carry binary frames; a closed output pipe is an
// error to report, not a signal that ends the program.
void PrepareStandardStreams();

bool IsTerminal(std::FILE* file);
