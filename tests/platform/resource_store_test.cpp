// The resources built into the program: every numbered resource the program asks for is there,
// of its type, and holds what its users rely on.

#include "platform/resource_store.h"

#include "platform/image.h"
#include "platform/resource_ids.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Copies the text up to its first zero byte. A missing resource comes back as an empty string, so
// tests that go through here see it as wrong content and not as a crash.
std::string text_of(int id, ResourceType type) { return find_resource(id, type).text(); }

// Splits at '\n' and drops it: "a\n\nb\n" gives "a", "" and "b", with no empty line for the final
// newline. A '\r' would stay on its line, so the exact comparisons below also demand plain
// newlines.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Decodes a picture resource; width 0 when it is missing or broken.
Image picture(int id, ResourceType type) {
  Image image;
  ResourceBytes r = find_resource(id, type);
  // The found check comes first, so the decoder is not run on a missing resource. Setting the
  // width to 0 overrides whatever a failed decode may have left in the image.
  if (!r.found() || !decode_image(r.data, r.size, "resource", image)) image.width = 0;
  return image;
}

TEST(ResourceStore, LookupNeedsNumberAndTypeAndEndsInAZero) {
  EXPECT_STREQ(find_resource(kStringAppTitle, ResourceType::string).text(), "Quorvane");
  EXPECT_STREQ(find_resource(kStringVersion, ResourceType::string).text(), "Version 1.0");
  // The number alone is not enough: the title exists as a string, so asking for the same number as
  // text must fail.
  EXPECT_FALSE(find_resource(kStringAppTitle, ResourceType::text).found());
  EXPECT_FALSE(find_resource(999999, ResourceType::string).found());
  // A failed lookup must still give a readable empty string, because text_of builds a std::string
  // from it and a null pointer there would be undefined behaviour.
  EXPECT_STREQ(find_resource(999999, ResourceType::string).text(), "");
  for (int i = 0; i < kResourceTableSize; ++i) {
    const ResourceEntry& e = kResourceTable[i];
    // The end pointer is one past the counted bytes. The zero there is not part of the length, yet
    // it must exist for a resource to be read as a C string.
    EXPECT_EQ(*e.end, 0) << e.file;
    EXPECT_GT(e.end - e.begin, 0) << e.file << " is empty";
  }
}

TEST(ResourceStore, StringsFitTheirFields) {
  for (int id : {kStringAppTitle, kStringVersion}) {
    std::string s = text_of(id, ResourceType::string);
    EXPECT_FALSE(s.empty()) << id;
    // At most 39 characters pass, which makes 40 bytes with a terminating zero.
    EXPECT_LT(s.size(), 40u) << id;
    EXPECT_EQ(s.find_first_of("\r\n"), std::string::npos) << id;
  }
}

TEST(ResourceStore, PicturesDecodeAtTheirSizes) {
  struct Case {
    int id;
    ResourceType type;
    int width, height;
  };
  // Pictures with sizes of their own are listed by hand; the loops below add the button pictures,
  // which are all 32 by 32.
  std::vector<Case> cases = {
      {kBitmapSplash, ResourceType::bitmap, 350, 260},
      {kRcdataStartPicture, ResourceType::rcdata, 1280, 1024},
      {kIconProgram, ResourceType::icon, 48, 48},
      {kIconProgramEditor, ResourceType::icon, 48, 48},
  };
  for (int id : {kBitmapKnob, kBitmapQuestion, kBitmapInformation, kBitmapSpeechOn,
                 kBitmapSpeechOff, kBitmapMusicOn, kBitmapMusicOff})
    cases.push_back({id, ResourceType::bitmap, 32, 32});
  for (int id : kSceneEditIcons) cases.push_back({id, ResourceType::bitmap, 32, 32});
  for (int id : kToolsIcons) cases.push_back({id, ResourceType::bitmap, 32, 32});
  for (int id : kDebuggerIcons) cases.push_back({id, ResourceType::bitmap, 32, 32});
  for (const Case& c : cases) {
    Image image = picture(c.id, c.type);
    // A picture that fails to load arrives with width 0 and fails here under its number, while the
    // loop goes on to the remaining pictures.
    EXPECT_EQ(image.width, c.width) << c.id;
    EXPECT_EQ(image.height, c.height) << c.id;
  }
  // Icons are keyed on black: a black corner, and a picture over a tenth of them at least.
  for (int id : kToolsIcons) {
    Image icon = picture(id, ResourceType::bitmap);
    // This has to stop the test, since a picture that did not decode may have no pixels and the
    // next line reads the first one.
    ASSERT_EQ(icon.width, 32);
    // A pixel holds alpha in its top byte, then red, green and blue, so this value is opaque
    // black.
    EXPECT_EQ(icon.plane(0, 0)[0], 0xFF000000u) << id;
    int drawn = 0;
    for (uint32_t p : icon.plane(0, 0)) drawn += p != 0xFF000000u;
    // The limit is a whole-number division, 1024 / 10 = 102, so an icon needs at least 103 pixels
    // that are not black.
    EXPECT_GT(drawn, 32 * 32 / 10) << id;
  }
  // Window icons are transparent outside their rounded tile.
  Image program = picture(kIconProgram, ResourceType::icon);
  ASSERT_EQ(program.width, 48);
  EXPECT_EQ(program.plane(0, 0)[0] >> 24, 0u);
  // Pixels are stored row by row, so the index is row * width + column: row 24, column 24, the
  // middle of the tile, which must be fully opaque.
  EXPECT_EQ(program.plane(0, 0)[24 * 48 + 24] >> 24, 255u);
  // The splash's status strip is dark green.
  Image splash = picture(kBitmapSplash, ResourceType::bitmap);
  ASSERT_EQ(splash.width, 350);
  // Row 250, column 90 of the 350 by 260 picture. The colour is opaque with green 0x32 = 50 and no
  // red or blue.
  EXPECT_EQ(splash.plane(0, 0)[250 * 350 + 90], 0xFF003200u);
}

// The key reference: four groups, each a heading, an underline as long as it, an empty line
// and its entries (with empty lines between small blocks).
TEST(ResourceStore, KeyReferenceHoldsTheFourGroupsInOrder) {
  // The entries leave out the empty lines between blocks, because the reading loop below drops
  // them before comparing.
  struct Group {
    const char* heading;
    std::vector<std::string> entries;
  };
  const Group groups[] = {
      {"Robot and program:",
       {"F1 - show program help", "F2 - change camera view", "F3 - lower sim rate",
        "F4 - increase sim rate", "F5 - run/stop program", "F6 - step program",
        "F7 - stop and reset axes", "F8 - restart program", "F9 - show screen layouts",
        "F10 - pause simulation", "F11 - show/hide output", "Shift + F5 - run in debug mode",
        "Shift + F6 - step in debug mode", "Shift + F7 - reset axes and robot position",
        "Shift + F8 - reset program and robot position", "TAB - switch between robots"}},
      {"Dialogs and screens:",
       {"A - show axes of robot", "S - show schematic view", "P - show program",
        "D - show program data", "L - show output log", "O - show options", "K - show keys",
        "T - show toolbar", "E - show edit bar", "R - show robot dialog",
        "Escape - close dialog / exit program"}},
      {"Camera controls:",
       {"Mouse + left button - slew camera",
        "Mouse + right button - pan camera",
        "Mouse + mousewheel - pan camera",
        "Z - zoom in",
        "X - zoom out",
        "Home - move forward",
        "End - move back",
        "PageDn - lower camera",
        "PageUp - raise camera",
        "Numkey5 - center view",
        "Numkey4 - pan left",
        "Numkey6 - pan right",
        "Numkey8 - pan up",
        "Numkey2 - pan down",
        "Numkey9 - move forward",
        "Numkey7 - move back",
        "Numkey3 - move right",
        "Numkey1 - move left",
        "Numkey0 - move down",
        "Numkey. - move up"}},
      {"Other controls:", {"Shift + W - show wireframe", "TAB - switch between robots"}},
  };
  std::vector<std::string> lines = lines_of(text_of(kTextKeys, ResourceType::text));
  // This position is carried from group to group and only moves forward, which is what makes the
  // order of the groups part of the test.
  size_t at = 0;
  for (const Group& g : groups) {
    while (at < lines.size() && lines[at].empty()) ++at;
    // Guards the three reads that follow: heading, underline and empty line.
    ASSERT_LT(at + 2, lines.size()) << g.heading;
    EXPECT_EQ(lines[at], g.heading);
    // The underline is built from the heading's own length: "Camera controls:" has 16 characters
    // and needs exactly 16 underscores.
    EXPECT_EQ(lines[at + 1], std::string(std::strlen(g.heading), '_')) << g.heading;
    EXPECT_EQ(lines[at + 2], "") << g.heading;
    at += 3;
    std::vector<std::string> entries;
    // Stops once the expected number of entries is collected. A missing entry pulls in the next
    // group's heading and fails the comparison; an extra one is left over and fails as the next
    // heading, or in the final loop after the last group.
    for (; at < lines.size() && (entries.size() < g.entries.size()); ++at)
      if (!lines[at].empty()) entries.push_back(lines[at]);
    EXPECT_EQ(entries, g.entries) << g.heading;
  }
  for (; at < lines.size(); ++at) EXPECT_EQ(lines[at], "") << "after the last group";
}

// The language help, split as the Program Index splits it: a run of more than ten '=' ends an
// entry; entry k runs from the first character after run k to the first '=' of run k + 1.
std::vector<std::string> help_entries(const std::string& text) {
  // starts[k] is where entry k begins, and ends[k + 1] is where the run after it begins. With
  // eleven '=', "A", eleven '=', "B" and eleven '=', starts is {11, 23} and ends is {0, 12, 24},
  // which gives the entries "A" and "B".
  std::vector<size_t> starts, ends;
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] != '=') {
      ++i;
      continue;
    }
    size_t run = i;
    while (i < text.size() && text[i] == '=') ++i;
    // The slot belongs to the entry now open. A run of ten or fewer writes it too, but the next
    // run overwrites it, so short runs inside an entry do not split it.
    if (ends.size() <= starts.size()) ends.resize(starts.size() + 1);
    ends[starts.size()] = run;
    // A run that reaches the end of the text closes the last entry without opening an empty one.
    if (i - run > 10 && i < text.size()) starts.push_back(i);
  }
  std::vector<std::string> entries;
  // The second condition drops a last entry that no run follows, since it has no recorded end.
  for (size_t k = 0; k < starts.size() && k + 1 < ends.size(); ++k)
    entries.push_back(text.substr(starts[k], ends[k + 1] - starts[k]));
  return entries;
}

TEST(ResourceStore, LanguageHelpHasOneEntryPerKeywordInTableOrder) {
  std::string text = text_of(kTextLanguageHelp, ResourceType::text);
  std::vector<std::string> entries = help_entries(text);
  // The fixed indexes at the end of this test, up to 78, depend on this count, so a mismatch stops
  // here.
  ASSERT_EQ(entries.size(), 79u);
  for (size_t k = 0; k < entries.size(); ++k) {
    const std::string& entry = entries[k];
    // Keywords count from 1 and entries from 0, so entry 42 belongs to keyword 43.
    size_t keyword = k + 1;
    // If the entry is nothing but newlines, the search gives npos and adding 1 wraps to 0. The
    // body is then empty and fails the length check below.
    std::string body = entry.substr(0, entry.find_last_not_of('\n') + 1);
    EXPECT_GT(body.size(), 10u) << keyword;
    EXPECT_LE(entry.size(), 2048u) << keyword;
    // Three newlines in a row would be two empty lines together; only single ones may separate
    // paragraphs.
    EXPECT_EQ(body.find("\n\n\n"), std::string::npos) << keyword;
  }
  // Spot checks that the order follows the keyword table.
  EXPECT_NE(entries[0].find("beep"), std::string::npos);
  EXPECT_NE(entries[4].find("output log"), std::string::npos);            // print
  EXPECT_NE(entries[42].find("5 | 3"), std::string::npos);                // keyword 43, the bar
  EXPECT_NE(entries[78].find("nearest other robot"), std::string::npos);  // target
}

TEST(ResourceStore, AboutTextAndProgramEditorWindow) {
  std::string about = text_of(kTextAbout, ResourceType::text);
  // Searching backwards from position 0 can match only at the very start, so this tests a prefix.
  EXPECT_EQ(about.rfind("Quorvane", 0), 0u);
  EXPECT_GT(about.size(), 200u);
  std::vector<std::string> menu = lines_of(text_of(kMenuProgramEditor, ResourceType::menu));
  // Comparing the whole list fixes the command numbers, the labels and their order, and rules out
  // further lines.
  EXPECT_EQ(menu, (std::vector<std::string>{"32775 Upload", "32776 Download", "32777 Save",
                                            "32781 Save As", "32782 Load From"}));
  std::string dialog = text_of(kDialogProgramEditor, ResourceType::dialog);
  // The newline in the pattern keeps a longer number, such as 10110, from matching.
  EXPECT_NE(dialog.find("edit 1011\n"), std::string::npos);
  EXPECT_NE(dialog.find("menu 333\n"), std::string::npos);
  EXPECT_NE(dialog.find("icon 334\n"), std::string::npos);
}

TEST(ResourceStore, ShaderSourcesKeepTheRegisterContract) {
  for (const auto& pair : kShaderPairResources) {
    // In each pair the vertex shader comes first and the pixel shader second.
    std::string vertex = text_of(pair[0], ResourceType::binary);
    std::string pixel = text_of(pair[1], ResourceType::binary);
    EXPECT_EQ(vertex.rfind("#version 120", 0), 0u) << pair[0];
    EXPECT_EQ(pixel.rfind("#version 120", 0), 0u) << pair[1];
    // The declaration is matched as text, so even a change of spacing in the shader fails here. It
    // fixes both the name of the array and its 96 registers of four floats.
    EXPECT_NE(vertex.find("uniform vec4 vc[96];"), std::string::npos) << pair[0];
    EXPECT_NE(vertex.find("gl_Position"), std::string::npos) << pair[0];
    EXPECT_NE(pixel.find("gl_FragColor"), std::string::npos) << pair[1];
  }
}

}  // namespace
