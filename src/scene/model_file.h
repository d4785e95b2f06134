#pragma once
// Finding and reading the model files that meshes and frame trees load: the data name as given,
// else the same name with ".xx" (a scrambled model, which this program cannot read). Every
// failure other than a plain missing file leaves a log line naming the file.

#include <cstddef>

struct XFile;

enum class ModelFileStatus {
  found,       // read and parsed into the tree
  missing,     // neither the name nor its .xx variant exists; nothing logged
  unreadable,  // scrambled, refused, unreadable or malformed; logged
};

// name: a lower-cased data name ("parts\box_1.x").
ModelFileStatus read_model_file(const char* name, XFile& file);

// Lower-cases path into out (a buffer of size bytes) and gives its texture folder, the text
// before the last backslash or "." without one, into folder. False (logged) when path does not
// fit out.
bool model_name_and_folder(const char* path, char* out, size_t size, char* folder,
                           size_t folder_size);
