#pragma once
// The resources built into the program: strings, help texts, shader sources, pictures and the
// program editor's window description, each found by its number and type. Their bytes are part
// of the binary (cmake/resources.cmake builds them from resources/); nothing is read from disk.

#include <cstddef>
#include <cstdint>

enum class ResourceType : uint8_t {
  string,  // one line of text: the application name, the version text
  text,    // help texts
  binary,  // GLSL sources of the shader pairs
  bitmap,  // pictures (BMP or PNG): the splash and the GUI's icons
  rcdata,  // other pictures (the start screen's JPEG)
  icon,    // window icons (PNG with alpha)
  menu,    // menu of the program editor: one "<command id> <label>" per line
  dialog,  // the program editor's window: key and value lines
};

// One resource. The byte at data[size] is 0, so texts can be used as C strings.
struct ResourceBytes {
  const uint8_t* data = nullptr;
  size_t size = 0;
  bool found() const { return data != nullptr; }
  const char* text() const { return data ? reinterpret_cast<const char*>(data) : ""; }
};

// The resource of that number and type; not found() when there is none.
ResourceBytes find_resource(int id, ResourceType type);

// The generated table (resource_table.cpp), in file order.
struct ResourceEntry {
  int id;
  ResourceType type;
  const uint8_t* begin;
  const uint8_t* end;  // one past the last byte; *end is 0
  const char* file;    // under resources/, for messages
};
extern const ResourceEntry kResourceTable[];
extern const int kResourceTableSize;
