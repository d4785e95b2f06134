/*
 * Finds a resource by a linear scan of the built-in table; the first entry whose number and type
 * match and that has data wins.
 */
#include "platform/resource_store.h"

ResourceBytes find_resource(int id, ResourceType type) {
  for (int i = 0; i < kResourceTableSize; ++i) {
    const ResourceEntry& entry = kResourceTable[i];
    if (entry.id != id || entry.type != type || !entry.begin) continue;
    return {entry.begin, static_cast<size_t>(entry.end - entry.begin)};
  }
  return {};
}
