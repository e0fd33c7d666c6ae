#pragma once

#include "host/filter_table.h"

// The registration record of the filter linked into this program.
FilterTable* BuiltinFilterTable();
