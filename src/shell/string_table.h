#pragma once
// The program's string resources by number.

constexpr int IDS_APP_TITLE = 103;
constexpr int IDS_VERSION = 104;

// The string with that number, or "" when there is none.
const char* load_string(int id);
