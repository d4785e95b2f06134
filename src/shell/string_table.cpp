#include "shell/string_table.h"

const char* load_string(int id) {
  switch (id) {
    case IDS_APP_TITLE: return "Quorvane";
    case IDS_VERSION: return "Version 1.0";
    default: return "";
  }
}
