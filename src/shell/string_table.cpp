/*
 * Fetches numbered strings from the resource store, keeping none here.
 */
#include "shell/string_table.h"

#include "platform/resource_store.h"

const char* load_string(int id) { return find_resource(id, ResourceType::string).text(); }
