#pragma once

#include <string>

#include "media/media_file.h"

// Loads the module that reads and writes capture files:
// lib/rokina/rokina-media.so beside the program's bin/ folder (the build tree
// has the same layout). Null when it cannot be loaded, with the reason in
// `error`.
const MediaFiles* LoadMediaFiles(std::string* error);

// Where LoadMediaFiles looks for the module.
std::string MediaModulePath();
