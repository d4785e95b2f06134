#pragma once
// Names of situations as the user sees and types them: "ramp" is situations\ramp.txt with its
// picture situations\ramp.jpg. A name keeps everything up to its last extension, so a.b.txt is
// the situation "a.b".

#include <string>
#include <vector>

// Longest name the save screen accepts.
constexpr int kSituationNameChars = 100;

// Whether a typed name stays a plain file name inside the situations folder: not empty or
// blank, no folder separator, no drive colon, no wildcard, no character a file system refuses,
// not only dots, at most kSituationNameChars characters.
bool is_valid_situation_name(const std::string& name);

// "situations\<name><extension>", extension with its dot.
std::string situation_file(const std::string& name, const char* extension);

// The saved situations, each without its ".txt", sorted ignoring case.
std::vector<std::string> saved_situation_names();

// The proposed name for number n: "Situation number 007".
std::string numbered_situation_name(int n);

// The first number from n on whose numbered name is not saved yet.
int first_unused_situation_number(int n);
