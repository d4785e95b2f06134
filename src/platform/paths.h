#pragma once
// Names that the program reads from its files or builds from its own patterns use backslashes
// ("robots\cart.cfg") and are names inside the data folder. This is the one place that turns them
// into real paths: '\' becomes '/', each component missing in exact case is found regardless of
// case, and absolute names and ".." components are refused.

#include <filesystem>
#include <string>

// The data folder; the working directory at start-up unless set.
void set_data_root(const std::filesystem::path& root);
const std::filesystem::path& data_root();

// Whether folder holds the folders parts, robots and situations (in any case), as the program's
// data folder does.
bool is_data_folder(const std::filesystem::path& folder);

// Resolves a data name into out. Refused names (absolute, "..", empty) log a line and give false.
// Components that exist in no case are kept as written, so a file can be created under the name.
bool resolve_data_path(const std::string& name, std::filesystem::path& out);

// The same test without logging and without touching the disk.
bool is_safe_data_name(const std::string& name);

// Case-insensitive comparison of two names as Windows compares file names (ASCII letters only).
bool names_equal_nocase(const std::string& a, const std::string& b);

// Ascending order of names ignoring case (ASCII letters only), as sorted lists show them.
bool names_less_nocase(const std::string& a, const std::string& b);

// Matches a name against a Windows wildcard pattern ('*' and '?'), ignoring case.
// As on Windows, "*.*" also matches names without a dot.
bool wildcard_match(const std::string& pattern, const std::string& name);
