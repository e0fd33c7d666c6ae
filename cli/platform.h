#pragma once

#include <cstdint>
#include <cstdio>

// The few places where the operating system shows through.

// Standard input and output carry binary frames; a closed output pipe is an
// error to report, not a signal that ends the program.
void PrepareStandardStreams();

bool IsTerminal(std::FILE* file);

// The memory this process can fill: the machine's physical memory, or the
// address space where that is smaller (a 32-bit program). 0 when unknown.
uint64_t UsableMemoryBytes();
