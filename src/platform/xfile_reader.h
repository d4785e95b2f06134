#pragma once
// Reader of DirectX model files (.x), text form and binary form, into a neutral tree of data
// objects in file order. It knows nothing about meshes: it keeps each object's template type,
// name, data values and children; references ({ Name }) stay references. Data objects of
// templates the program does not use, and template declarations, are skipped.
//
// Bad input (truncated, garbage, counts larger than the data, nesting too deep) gives false with
// a reason; nothing is allocated that the bytes of the input cannot back.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/no_index.h"

// One data value: a number (integers and floats alike; both fit a double exactly) or a string.
struct XValue {
  double number = 0.0;
  int32_t string_index = kNoIndex;  // index into XObject::strings, or kNoIndex for a number

  bool is_string() const { return string_index >= 0; }
};

struct XObject {
  std::string type;            // canonical template name ("Mesh", ...); empty for a reference
  std::string name;            // own name; for a reference, the name referred to (may be empty)
  bool is_reference = false;   // a { Name } placeholder for an object defined elsewhere
  std::vector<XValue> values;  // the data members, flattened, in file order
  std::vector<std::string> strings;
  std::vector<XObject> children;  // nested data objects and references, in file order
};

struct XFile {
  std::vector<XObject> objects;  // top-level data objects in file order
};

// The templates whose data objects are kept; everything else is skipped with its children.
// Exporters differ in the case of template names ("TextureFileName"), so a name is matched
// whatever its case; the result is the canonical spelling, which the tree then carries, or
// null for a template the program does not use.
const char* known_x_template(const std::string& type);

constexpr int kMaxXNesting = 64;                      // deeper nesting is refused
constexpr size_t kMaxXFileBytes = 32u * 1024 * 1024;  // larger files are refused unread
constexpr size_t kMaxXObjects = 100000;               // data objects and references in a file

// Parses a whole file image. On failure, out is cleared and error says what and where.
bool parse_xfile(const uint8_t* data, size_t size, XFile& out, std::string& error);

// Reads and parses a real file (not a data name; resolve it first).
bool read_xfile(const std::filesystem::path& path, XFile& out, std::string& error);

// The first object anywhere in the tree with this name and, when type is not empty, this type;
// references themselves are never returned, nor anything for an empty name.
const XObject* find_x_object(const XFile& file, const std::string& name, const std::string& type);

// The first direct child of the given type (references are not followed).
const XObject* find_x_child(const XObject& object, const std::string& type);
