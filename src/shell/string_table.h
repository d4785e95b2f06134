#pragma once
// The program's string resources by number.

#include "platform/resource_ids.h"

constexpr int IDS_APP_TITLE = kStringAppTitle;
constexpr int IDS_VERSION = kStringVersion;

// The string with that number, or "" when there is none.
const char* load_string(int id);
