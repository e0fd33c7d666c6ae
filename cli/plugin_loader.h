#pragma once

#include <string>

#include "host/filter_table.h"

// Loads a plug-in file through the platform's loader and returns the record
// that its GetFilterTable export gives, or nullptr and a message. The file
// stays loaded until the program ends.
FilterTable* LoadPluginTable(const std::string& path, std::string* error);
