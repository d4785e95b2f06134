#pragma once
// Opens a file with the user's own program for its kind, as the desktop would on a double click.
// The program is started with an argument vector: the name never passes through a shell.

#include <string>

// The command line that opens a file: a program and its arguments, the file last. Tests set a
// harmless one; the default is the desktop's opener, xdg-open.
void set_shell_open_command(const std::string& program);
const std::string& shell_open_command();

// Starts the opener on path without waiting for it; false (logged) when it could not be
// started. An empty path or one starting with '-' is refused, so it is never read as an option.
bool shell_open(const std::string& path);
