// Checks of the bundled data folder that need no loader: every name a file refers to exists
// (through the data path rules), the files have sound headers and line ends, and the folder
// stays small and lower case.

#include "platform/paths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Direct disk walks start here, and the fixture hands the same folder to set_data_root, so names
// resolved by the path rules and files listed from disk refer to one tree.
const fs::path kData = QV_DATA;

// Points the global data root at the bundled folder for one test and puts the old root back
// afterwards, so other tests in the process are not affected.
class DataTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The old root has to be read before the next line replaces it.
    previous_ = data_root();
    set_data_root(kData);
  }
  void TearDown() override { set_data_root(previous_); }

 private:
  fs::path previous_;
};

// Opens in binary so that CR bytes and file sizes reach the checks unchanged. A file that cannot
// be opened gives an empty string, which callers notice through their size, header or key checks.
std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::string lower(std::string s) {
  // tolower is undefined for negative values, so the byte goes through unsigned char first.
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

// Whether a data name (backslashes, any case) names an existing file.
bool data_file_exists(const std::string& name) {
  fs::path path;
  // A directory of the right name does not count, and the disk is asked only once the name has
  // resolved.
  return resolve_data_path(name, path) && fs::is_regular_file(path);
}

// A texture named by a model: found as named, or with .jpg or .dds in place of its extension.
bool texture_exists(const std::string& folder, const std::string& name) {
  // With folder "graphics" and name "Skin.BMP" this tries graphics\skin.bmp, then
  // graphics\skin.jpg, then graphics\skin.dds. A path without a dot gets no second try.
  std::string path = lower(folder + "\\" + name);
  if (data_file_exists(path)) return true;
  size_t dot = path.rfind('.');
  if (dot == std::string::npos) return false;
  return data_file_exists(path.substr(0, dot) + ".jpg") ||
         data_file_exists(path.substr(0, dot) + ".dds");
}

// Files the program itself writes into the data folder when it runs there (scripts/run): its
// logs and settings, the autosave's picture and the editors' scratch files. They are not part of
// the bundled data and are left out of every check.
bool written_by_the_program(const fs::path& path) {
  static const char* names[] = {"Logfile.txt",   "Output.txt",       "qvn.ini",
                                "ode.ini",       "+Default.jpg",     "new_program.txt",
                                "new_robot.cfg", "new_component.cfg"};
  // Only the last path element is compared, so these names are left out in whatever subfolder they
  // turn up.
  std::string name = path.filename().string();
  for (const char* n : names)
    if (names_equal_nocase(name, n)) return true;
  return false;
}

// Walks a folder of the data tree with its subfolders. The extension includes its dot, and an
// empty one accepts all files. A missing folder gives an empty list, so callers that need files
// also check a minimum count.
std::vector<fs::path> files_under(const std::string& folder, const std::string& extension) {
  std::vector<fs::path> out;
  if (!fs::exists(kData / folder)) return out;
  for (const auto& entry : fs::recursive_directory_iterator(kData / folder)) {
    // The extension is compared case-sensitively, so a file ending in .WAV is not listed here; the
    // lower case test reports its name instead.
    if (entry.is_regular_file() && (extension.empty() || entry.path().extension() == extension) &&
        !written_by_the_program(entry.path()))
      out.push_back(entry.path());
  }
  // Directory iteration has no defined order; sorting keeps the order of failure messages the same
  // from run to run.
  std::sort(out.begin(), out.end());
  return out;
}

// Splits at LF and drops each CR, so both line end styles read alike. "a\r\n\r\nb" gives "a", ""
// and "b", and a final line end adds no empty line.
std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> out;
  std::string line;
  for (char c : text) {
    if (c == '\n') {
      out.push_back(line);
      line.clear();
    } else if (c != '\r') {
      line += c;
    }
  }
  if (!line.empty()) out.push_back(line);
  return out;
}

// Splits at runs of white space. A blank line gives an empty vector, so w[0] may be used only
// after a check or where the line is known to hold text.
std::vector<std::string> words_of(const std::string& line) {
  std::istringstream in(line);
  std::vector<std::string> out;
  std::string w;
  while (in >> w) out.push_back(w);
  return out;
}

// A missing or non-numeric field reads as 0, which is also a valid index, so callers check the
// word count first.
int int_field(const std::vector<std::string>& w, size_t i) {
  return i < w.size() ? std::atoi(w[i].c_str()) : 0;
}

// The path relative to the data folder, with the platform's separators. It labels failures and
// also gives the model test its texture folder.
std::string data_name(const fs::path& path) { return fs::relative(path, kData).string(); }

// Reads four bytes as a little-endian number by starting at the highest: 7C 00 00 00 gives 124.
// There is no bounds check, so the caller must know that at + 4 is within the string.
uint32_t u32(const std::string& b, size_t at) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i) v = (v << 8) | static_cast<unsigned char>(b[at + i]);
  return v;
}

// The two-byte form of u32, with the same duty on the caller: 10 00 gives 16.
uint16_t u16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) |
                               (static_cast<unsigned char>(b[at + 1]) << 8));
}

bool is_name_char(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// Positions just behind each occurrence of the template word (followed by an optional name and
// an opening brace) in a .x text file.
std::vector<size_t> data_objects(const std::string& text, const std::string& word) {
  // For "Mesh body {" with the word at 0, i moves from 4 over the space to 5, over the name to 9,
  // over the space to the brace at 10, and 11 is stored.
  std::vector<size_t> out;
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    // Together with the test behind the word this accepts whole words only, so MeshNormals is not
    // taken for Mesh.
    if (at > 0 && is_name_char(text[at - 1])) continue;
    size_t i = at + word.size();
    if (i < text.size() && is_name_char(text[i])) continue;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    while (i < text.size() && is_name_char(text[i])) ++i;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    if (i < text.size() && text[i] == '{') out.push_back(i + 1);
  }
  return out;
}

// Number of Mesh data objects in a .x text file: each becomes one part of an assembly.
int mesh_count(const std::string& text) {
  return static_cast<int>(data_objects(text, "Mesh").size());
}

// The file names of a model's TextureFilename objects.
std::vector<std::string> texture_names(const std::string& text) {
  std::vector<std::string> out;
  for (size_t at : data_objects(text, "TextureFilename")) {
    // When there is no opening quote, open + 1 wraps to 0 and close may find an unrelated quote.
    // That does no harm because open is tested before either is used.
    size_t open = text.find('"', at), close = text.find('"', open + 1);
    if (open != std::string::npos && close != std::string::npos)
      out.push_back(text.substr(open + 1, close - open - 1));
  }
  return out;
}

// ---------------------------------------------------------------------------------------

TEST_F(DataTest, NamesAreLowerCaseAndTheFolderIsSmall) {
  uintmax_t total = 0;
  for (const auto& entry : fs::recursive_directory_iterator(kData)) {
    // Skipped before both checks, so the mixed case names the program writes neither fail the test
    // nor add to the total.
    if (written_by_the_program(entry.path())) continue;
    std::string name = entry.path().filename().string();
    // Folder names are checked as well as file names; only the size below is limited to regular
    // files.
    EXPECT_EQ(name, lower(name)) << data_name(entry.path());
    if (entry.is_regular_file()) total += entry.file_size();
  }
  // The limit is 20971520 bytes, and a total of exactly that size already fails.
  EXPECT_LT(total, 20u * 1024 * 1024);
}

TEST_F(DataTest, FilesTheProgramNamesExist) {
  const char* names[] = {
      // Shared textures, the bird, the default floor and the start screen's frame (its picture
      // is built into the program).
      "graphics\\bump.jpg", "graphics\\refmap.dds", "graphics\\smoke.dds", "graphics\\sun.dds",
      "graphics\\led.dds", "graphics\\animal.x", "graphics\\floor_wood.jpg", "graphics\\frame.jpg",
      // Interface sounds, the robots' effect sounds, engine sounds and the bird's call.
      "sounds\\click.wav", "sounds\\check.wav", "sounds\\change.wav", "sounds\\beep.wav",
      "sounds\\mark.wav", "sounds\\bump.wav", "sounds\\bang.wav", "sounds\\laser.wav",
      "sounds\\shot.wav", "sounds\\prop.wav", "sounds\\rocket.wav", "sounds\\angle1.wav",
      "sounds\\angle2.wav", "sounds\\speed1.wav", "sounds\\speed2.wav", "sounds\\animal.wav",
      // The autosave is named in mixed case; the file is found regardless of case.
      "situations\\+Default.txt", "music\\intro.mp3", "help\\index.htm"};
  // An EXPECT rather than an ASSERT, so one run lists all missing names.
  for (const char* name : names) EXPECT_TRUE(data_file_exists(name)) << name;

  int floors = 0, tracks = 0;
  for (const auto& entry : fs::directory_iterator(kData / "graphics"))
    if (wildcard_match("floor*.jpg", entry.path().filename().string())) ++floors;
  // Whatever lies beside intro.mp3 counts as a track here; the file types are checked in
  // MusicFilesAreOggOrMp3.
  for (const auto& entry : fs::directory_iterator(kData / "music"))
    if (entry.path().filename() != "intro.mp3") ++tracks;
  EXPECT_GE(floors, 2);
  EXPECT_GE(tracks, 2);
}

TEST_F(DataTest, SkyBoxesHaveSixFacesAndASunLight) {
  int sky_boxes = 0;
  for (const auto& entry : fs::directory_iterator(kData / "graphics")) {
    // Each folder directly under graphics is taken for a sky box, so a folder added there for
    // another purpose would fail this test.
    if (!entry.is_directory()) continue;
    ++sky_boxes;
    std::string name = entry.path().filename().string();
    for (const char* face : {"posx", "negx", "posy", "negy", "posz", "negz"})
      EXPECT_TRUE(data_file_exists("graphics\\" + name + "\\" + face + ".jpg")) << name << face;
    // A missing light.cfg reads as empty text and then fails at the first key.
    std::string light = read_all(entry.path() / "light.cfg");
    struct Key {
      const char* name;
      bool colour;
    };
    for (Key key : {Key{"[red]", true}, Key{"[green]", true}, Key{"[blue]", true},
                    Key{"[alfa]", false}, Key{"[beta]", false}}) {
      size_t at = light.find(key.name);
      // This must stop the test, because npos would make the pointer passed to sscanf below
      // invalid.
      ASSERT_NE(at, std::string::npos) << name << " " << key.name;
      // The start value lies outside the colour range, so a colour that cannot be parsed also
      // fails the range check. The two other keys need only be numbers.
      float value = -1;
      EXPECT_EQ(std::sscanf(light.c_str() + at + std::strlen(key.name), "%f", &value), 1);
      if (key.colour) {
        EXPECT_TRUE(value >= 0 && value <= 1) << name << key.name;
      }
    }
  }
  EXPECT_GE(sky_boxes, 2);
}

// Reads a component file by the reader's rules and checks that every line takes effect:
// model, sound and assembly files exist, and joint, input and output rows are in range.
void check_component(const fs::path& path) {
  // The ASSERTs below leave this function only, so after a broken file the calling test still goes
  // on to the next one.
  const std::string file = data_name(path);
  static const std::set<std::string> joint_types = {"hinge2",    "fixed", "ball",
                                                    "universal", "hinge", "slider"};
  static const std::set<std::string> input_types = {"angle1", "angle2", "speed1", "speed2"};
  static const std::set<std::string> output_types = {
      "direction", "position", "distance", "collision", "magnet", "laser", "damage"};
  static const std::set<std::string> colours = {"red",  "green",   "blue", "yellow",
                                                "cyan", "magenta", "white"};
  // These count what the lines so far have declared. Joints, inputs and outputs are checked
  // against the running counts, so a row may refer only to parts or joints above it.
  int parts = 0, joints = 0, inputs = 0;
  for (std::string line : lines_of(read_all(path))) {
    // Lowering the whole line makes keys, type words and colours match the sets above in any case.
    line = lower(line);
    // An @ anywhere ends the reading, even on a line that also holds //.
    if (line.find('@') != std::string::npos) break;
    // A // anywhere drops the whole line, including data in front of it.
    if (line.find("//") != std::string::npos) continue;
    std::vector<std::string> w = words_of(line);
    if (w.empty()) continue;
    const std::string& key = w[0];
    const std::string at = file + ": " + line;
    if (key == "[part]" || key == "[dummy]") {
      ASSERT_GE(w.size(), 2u) << at;
      std::string model = "parts\\" + w[1] + ".x";
      ASSERT_TRUE(data_file_exists(model)) << at;
      // Tested before the assembly and plain part cases, so a name containing anim adds no part
      // index even under [part].
      if (w[1].find("anim") != std::string::npos) {
        ++inputs;  // an animated part brings its own input
      } else if (key == "[part]" && w[1].find("assembly") != std::string::npos) {
        fs::path real;
        resolve_data_path(model, real);
        int meshes = mesh_count(read_all(real));
        EXPECT_GT(meshes, 0) << at;
        // An assembly takes one index for each mesh: with three meshes as the first entry, the
        // rows below may use parts 0 to 2. A [dummy] takes none.
        parts += meshes;
      } else if (key == "[part]") {
        ++parts;
      }
    } else if (key == "[joint]") {
      ASSERT_GE(w.size(), 8u) << at;
      EXPECT_TRUE(joint_types.count(w[1])) << at;
      int a = int_field(w, 5), b = int_field(w, 6);
      // The joint connects two different parts that already exist. With parts at 3, the pair 0 and
      // 2 passes, while 0 and 3 or 1 and 1 fail.
      EXPECT_TRUE(a >= 0 && a < parts && b >= 0 && b < parts && a != b) << at;
      ++joints;
    } else if (key == "[input]") {
      ASSERT_GE(w.size(), 6u) << at;
      EXPECT_TRUE(input_types.count(w[3])) << at;
      // Word 2 is a zero-based joint number, so an input above the first [joint] row fails
      // whatever number it gives.
      int joint = int_field(w, 2);
      EXPECT_TRUE(joint >= 0 && joint < joints) << at;
      ++inputs;
    } else if (key == "[output]") {
      ASSERT_GE(w.size(), 4u) << at;
      EXPECT_TRUE(output_types.count(w[3])) << at;
      int part = int_field(w, 2);
      EXPECT_TRUE(part >= 0 && part < parts) << at;
    } else if (key == "[sound]") {
      ASSERT_GE(w.size(), 2u) << at;
      EXPECT_TRUE(data_file_exists("sounds\\" + w[1] + ".wav")) << at;
    } else if (key == "[light]") {
      ASSERT_GE(w.size(), 7u) << at;
      EXPECT_TRUE(colours.count(w[6])) << at;
    } else if (key == "[density]" || key == "[mass]" || key == "[anim_rate]") {
      ASSERT_GE(w.size(), 2u) << at;
      // atof gives 0 for text that is no number, so this rejects bad words along with zero and
      // negative values.
      EXPECT_GT(std::atof(w[1].c_str()), 0.0) << at;
    } else {
      // A misspelt key ends up here and fails, instead of being passed over.
      ADD_FAILURE() << "line the reader ignores: " << at;
    }
  }
  EXPECT_GT(parts, 0) << file;
}

TEST_F(DataTest, ComponentLinesAllTakeEffect) {
  auto files = files_under("components", ".cfg");
  // Without a minimum count, a missing or empty folder would pass with nothing checked.
  EXPECT_GE(files.size(), 6u);
  for (const fs::path& path : files) check_component(path);
}

TEST_F(DataTest, RobotsNameExistingComponents) {
  auto files = files_under("robots", ".cfg");
  EXPECT_GE(files.size(), 6u);
  bool several = false;
  for (const fs::path& path : files) {
    int comps = 0;
    for (const std::string& line : lines_of(read_all(path))) {
      if (line.find('@') != std::string::npos) break;
      // Unlike the component check, the line is not lowered, so the key must be written in lower
      // case; it may stand anywhere in the line.
      if (line.find("//") != std::string::npos || line.find("[comp]") == std::string::npos)
        continue;
      std::vector<std::string> w = words_of(line);
      ASSERT_GE(w.size(), 5u) << data_name(path) << ": " << line;
      EXPECT_TRUE(data_file_exists("components\\" + w[1] + ".cfg")) << data_name(path);
      ++comps;
    }
    EXPECT_GT(comps, 0) << data_name(path);
    // Stays true once one robot has more than one component; it is judged over all robots
    // together.
    several = several || comps > 1;
  }
  EXPECT_TRUE(several) << "no robot is built from more than one component";
}

// A robot named in a situation or script: a robot file when it ends in .cfg, else a component.
bool robot_exists(const std::string& name) {
  // "walker.cfg" is looked up as robots\walker.cfg, while plain "walker" becomes
  // components\walker.cfg.
  if (name.find(".cfg") != std::string::npos) return data_file_exists("robots\\" + name);
  return data_file_exists("components\\" + name + ".cfg");
}

// The object name of a situation line, with the fixed mark taken off.
std::string object_model(const std::string& line) {
  // The line must hold at least one word. Both callers make sure of that by passing only lines
  // that contain ".x".
  std::string name = words_of(line)[0];
  size_t fixed = name.find(".xf");
  // Turns "box.xf" into "box.x", the name of the file on disk.
  if (fixed != std::string::npos) name.replace(fixed, 3, ".x");
  return "parts\\" + name;
}

// Takes the first word behind the bracket: "[robot]  walker.cfg 0 0" gives "walker.cfg". Leading
// characters below '0' are skipped, which covers blanks and also signs such as + and -. A line
// without a bracket gives an empty string.
std::string after_bracket(const std::string& line) {
  size_t at = line.find(']');
  std::string rest = at == std::string::npos ? "" : line.substr(at + 1);
  size_t start = 0;
  while (start < rest.size() && static_cast<unsigned char>(rest[start]) < '0') ++start;
  rest = rest.substr(start);
  size_t end = rest.find_first_of(" \t");
  return end == std::string::npos ? rest : rest.substr(0, end);
}

TEST_F(DataTest, SituationsNameExistingFiles) {
  auto files = files_under("situations", ".txt");
  EXPECT_GE(files.size(), 4u);
  for (const fs::path& path : files) {
    const std::string file = data_name(path);
    int robots = 0, cameras = 0;
    for (const std::string& line : lines_of(read_all(path))) {
      const std::string at = file + ": " + line;
      // Here // is tested before @, the reverse of the component check, so a commented line
      // holding an @ does not end the file.
      if (line.find("//") != std::string::npos) continue;
      if (line.find('@') != std::string::npos) break;
      // This test comes first, so a line containing ".x" is treated as an object even if it also
      // holds a bracketed key.
      if (line.find(".x") != std::string::npos) {
        EXPECT_TRUE(data_file_exists(object_model(line))) << at;
        EXPECT_EQ(words_of(line).size(), 12u) << at;
      } else if (line.find("[robot]") != std::string::npos) {
        EXPECT_TRUE(robot_exists(after_bracket(line))) << at;
        ++robots;
      } else if (line.find("[program]") != std::string::npos) {
        EXPECT_NE(line.find(".txt"), std::string::npos) << at;
        // A program line needs a [robot] line somewhere above it.
        EXPECT_GT(robots, 0) << at;
        EXPECT_TRUE(data_file_exists("programs\\" + after_bracket(line))) << at;
      } else if (line.find("[camera]") != std::string::npos) {
        EXPECT_EQ(words_of(line).size(), 8u) << at;
        ++cameras;
      } else if (line.find("[script]") != std::string::npos) {
        EXPECT_TRUE(data_file_exists("scripts\\" + after_bracket(line))) << at;
      }
    }
    EXPECT_LE(robots, 12) << file;
    // Exactly one camera line is required: none fails as well as two.
    EXPECT_EQ(cameras, 1) << file;
  }
}

// The Load Situation screen shows a description line by line in a text view that takes about
// ninety characters of the normal font, whatever the resolution (the font scales with the view);
// a longer line is cut at the right edge, so the bundled descriptions are wrapped to fit.
TEST_F(DataTest, SituationDescriptionsFitTheLoadSituationView) {
  constexpr size_t kViewColumns = 90;
  for (const fs::path& path : files_under("situations", ".txt")) {
    bool description = false;
    for (const std::string& line : lines_of(read_all(path))) {
      if (description) {
        // The length is in bytes without the line end: 90 passes and 91 fails.
        EXPECT_LE(line.size(), kViewColumns) << data_name(path) << ": " << line;
      }
      // The search from position 0 matches only an @ at the start of the line. The flag is set
      // after the length check, so the @ line itself is not measured.
      if (line.rfind('@', 0) == 0) description = true;
    }
    EXPECT_TRUE(description) << data_name(path);
  }
}

// F5 runs and stops every robot at once, so a description that says it runs "the selected
// robot" sends the user the wrong way; each says what the key does, the tutorial too.
TEST_F(DataTest, SituationDescriptionsSayWhatF5Does) {
  for (const fs::path& path : files_under("situations", ".txt")) {
    std::string text = read_all(path);
    // Needs the @ at the start of a line, and not the first line of the file. Adding 2 below steps
    // over the line end and the mark.
    size_t at = text.find("\n@");
    ASSERT_NE(at, std::string::npos) << data_name(path);
    std::string description;
    // Joining the words with single spaces lets the sentence be found even where the description
    // wraps in the middle of it.
    for (const std::string& word : words_of(text.substr(at + 2))) description += word + " ";
    EXPECT_NE(
        description.find("Press F5 to run every robot's program and F5 again to stop them all."),
        std::string::npos)
        << data_name(path) << ": " << description;
  }
}

TEST_F(DataTest, ScriptsNameExistingFiles) {
  auto files = files_under("scripts", ".txt");
  EXPECT_GE(files.size(), 1u);
  for (const fs::path& path : files) {
    const std::string file = data_name(path);
    // The block state carries from line to line: in_objects has its model names checked, while
    // in_block covers message and program text, which is passed over unread.
    bool in_objects = false, in_block = false;
    int buttons = 0;
    for (const std::string& line : lines_of(read_all(path))) {
      const std::string at = file + ": " + line;
      // Handled before comments and commands, so block text may hold // or bracketed words without
      // being judged; only [end] leads out.
      if (in_objects || in_block) {
        if (line.find("[end]") != std::string::npos) {
          in_objects = in_block = false;
        } else if (in_objects && line.find(".x") != std::string::npos) {
          EXPECT_TRUE(data_file_exists(object_model(line))) << at;
        }
        continue;
      }
      if (line.find("//") != std::string::npos) continue;
      std::vector<std::string> w = words_of(line);
      if (w.empty()) continue;
      // The first word must match one of these exactly, in lower case.
      static const std::set<std::string> commands = {
          "[loop]",           "[script]",        "[message]",      "[button]",
          "[remove_dialogs]", "[show_tools]",    "[show_axes]",    "[show_program]",
          "[show_schematic]", "[show_data]",     "[show_log]",     "[clear_log]",
          "[show_editor]",    "[component]",     "[robot]",        "[add_robot]",
          "[camera_pos]",     "[look_at]",       "[pilot_view]",   "[chase_view]",
          "[free_view]",      "[clear_scene]",   "[reset_scene]",  "[objects]",
          "[program]",        "[clear_program]", "[reset_axes]",   "[reset_program]",
          "[run_program]",    "[reset_robot]",   "[step_program]", "[debug_run]",
          "[debug_step]",     "[set_line]"};
      EXPECT_TRUE(commands.count(w[0])) << "not a command: " << at;
      if (w[0] == "[objects]") {
        in_objects = true;
      } else if (w[0] == "[message]" || w[0] == "[program]") {
        in_block = true;
      } else if (w[0] == "[robot]" || w[0] == "[component]" || w[0] == "[add_robot]") {
        ASSERT_GE(w.size(), 2u) << at;
        EXPECT_TRUE(robot_exists(w[1])) << at;
      } else if (w[0] == "[script]") {
        ASSERT_GE(w.size(), 2u) << at;
        EXPECT_TRUE(data_file_exists("scripts\\" + w[1])) << at;
      } else if (w[0] == "[button]") {
        ++buttons;
      }
    }
    // A flag still set after the last line means that the file ended inside a block.
    EXPECT_FALSE(in_objects || in_block) << file << ": a block without [end]";
    EXPECT_GT(buttons, 0) << file;
  }
}

// Braces outside strings and comments, and whether they balance.
bool braces_balance(const std::string& text) {
  int depth = 0;
  bool in_string = false;
  for (size_t i = 0; i < text.size(); ++i) {
    // The string state is looked at first, so braces, // and # inside quotes have no effect. A
    // quote always ends the string, as no escapes are handled.
    char c = text[i];
    if (in_string) {
      if (c == '"') in_string = false;
    } else if (c == '"') {
      in_string = true;
    } else if ((c == '/' && i + 1 < text.size() && text[i + 1] == '/') || c == '#') {
      while (i < text.size() && text[i] != '\n') ++i;
    } else if (c == '{') {
      ++depth;
    } else if (c == '}') {
      // Stops at the first closing brace without a partner, so "}{" fails although the counts are
      // equal.
      if (--depth < 0) return false;
    }
  }
  return depth == 0 && !in_string;
}

TEST_F(DataTest, ModelsHaveAHeaderBalancedBracesAndTheirTextures) {
  std::vector<fs::path> files = files_under("parts", ".x");
  for (const fs::path& p : files_under("graphics", ".x")) files.push_back(p);
  EXPECT_GE(files.size(), 20u);
  for (const fs::path& path : files) {
    const std::string file = data_name(path);
    std::string text = read_all(path);
    // Searching back from position 0 compares only the start of the file. The header has to name
    // the text form, because the searches for meshes and textures work on plain text.
    EXPECT_EQ(text.rfind("xof 0303txt 0032", 0), 0u) << file;
    EXPECT_TRUE(braces_balance(text)) << file;
    EXPECT_GT(mesh_count(text), 0) << file;
    std::string folder = fs::path(file).parent_path().string();
    // The texture lookup builds backslash names, so a folder written with slashes is converted
    // first.
    std::replace(folder.begin(), folder.end(), '/', '\\');
    for (const std::string& texture : texture_names(text))
      EXPECT_TRUE(texture_exists(folder, texture)) << file << ": " << texture;
  }
}

TEST_F(DataTest, WavesHaveValidHeaders) {
  auto files = files_under("sounds", ".wav");
  EXPECT_GE(files.size(), 16u);
  for (const fs::path& path : files) {
    const std::string file = data_name(path);
    std::string b = read_all(path);
    // Covers the 12-byte RIFF header, a 24-byte format chunk and an 8-byte data header, and makes
    // the fixed offsets below valid.
    ASSERT_GE(b.size(), 44u) << file;
    EXPECT_EQ(b.substr(0, 4), "RIFF") << file;
    EXPECT_EQ(b.substr(8, 4), "WAVE") << file;
    // The RIFF size field leaves out the first 8 bytes, the tag and the field itself.
    EXPECT_EQ(u32(b, 4) + 8, b.size()) << file;
    bool have_format = false, have_data = false;
    // Starts at 1 so that the remainder below is defined even when data comes before the format
    // chunk.
    uint16_t block_align = 1;
    for (size_t at = 12; at + 8 <= b.size();) {
      std::string id = b.substr(at, 4);
      uint32_t size = u32(b, at + 4);
      // Must stop the test before the chunk's fields are read, as u16 and u32 do not check bounds.
      ASSERT_LE(at + 8 + size, b.size()) << file << ": chunk " << id << " runs past the end";
      if (id == "fmt ") {
        // The fields read below all end within the first 16 bytes of the chunk body, which starts
        // at at + 8.
        ASSERT_GE(size, 16u) << file;
        EXPECT_EQ(u16(b, at + 8), 1) << file << ": not PCM";
        EXPECT_EQ(u16(b, at + 10), 1) << file << ": 3-D sounds must be mono";
        EXPECT_EQ(u32(b, at + 12), 22050u) << file;
        EXPECT_EQ(u16(b, at + 22), 16) << file;
        block_align = u16(b, at + 20);
        have_format = true;
      } else if (id == "data") {
        EXPECT_TRUE(have_format) << file << ": data before fmt";
        EXPECT_GT(size, 0u) << file;
        // The data must hold whole sample frames: with a block align of 2, 1000 bytes pass and
        // 1001 fail.
        EXPECT_EQ(size % block_align, 0u) << file;
        have_data = true;
      }
      // RIFF chunks are padded to an even length that the size field does not count: a size of 7
      // advances by 8 + 7 + 1 = 16.
      at += 8 + size + (size & 1);
    }
    EXPECT_TRUE(have_format && have_data) << file;
  }
}

TEST_F(DataTest, ProgramsEndEveryLineWithCrLf) {
  auto files = files_under("programs", ".txt");
  EXPECT_GE(files.size(), 6u);
  for (const fs::path& path : files) {
    const std::string file = data_name(path);
    // The raw text is used because lines_of drops the CR bytes this test is about.
    std::string t = read_all(path);
    EXPECT_LE(t.size(), 32767u) << file;
    ASSERT_GE(t.size(), 2u) << file;
    EXPECT_EQ(t.substr(t.size() - 2), "\r\n") << file << ": the last line has no line end";
    for (size_t i = 0; i < t.size(); ++i) {
      unsigned char c = static_cast<unsigned char>(t[i]);
      if (c == '\r') {
        // CR and LF are each checked for their partner, so a pair in the wrong order is reported
        // as well as a single one.
        EXPECT_TRUE(i + 1 < t.size() && t[i + 1] == '\n') << file << ": CR alone at " << i;
      } else if (c == '\n') {
        EXPECT_TRUE(i > 0 && t[i - 1] == '\r') << file << ": LF alone at " << i;
      } else {
        // Leaves tab and printable ASCII; the bytes of an accented UTF-8 letter fail.
        EXPECT_TRUE(c == '\t' || (c >= 32 && c < 127))
            << file << ": byte " << int(c) << " at " << i;
      }
    }
  }
}

TEST_F(DataTest, PicturesHaveValidHeaders) {
  std::vector<fs::path> jpegs = files_under("graphics", ".jpg");
  for (const fs::path& p : files_under("parts", ".jpg")) jpegs.push_back(p);
  for (const fs::path& path : jpegs) {
    std::string b = read_all(path);
    ASSERT_GE(b.size(), 4u) << data_name(path);
    EXPECT_EQ(b.substr(0, 2), "\xFF\xD8") << data_name(path);
    // The end marker must be the last two bytes, so a cut-off picture fails and so does one with
    // bytes added behind it.
    EXPECT_EQ(b.substr(b.size() - 2), "\xFF\xD9") << data_name(path);
  }
  for (const fs::path& path : files_under("graphics", ".dds")) {
    const std::string file = data_name(path);
    std::string b = read_all(path);
    // The 4-byte tag and the 124-byte header, which keeps the fixed offsets below in range.
    ASSERT_GE(b.size(), 128u) << file;
    EXPECT_EQ(b.substr(0, 4), "DDS ") << file;
    EXPECT_EQ(u32(b, 4), 124u) << file;
    uint32_t height = u32(b, 12), width = u32(b, 16);
    std::string four_cc = b.substr(84, 4);
    // Bytes for each block of 4 by 4 pixels.
    uint32_t block = four_cc == "DXT1" ? 8 : 16;
    EXPECT_TRUE(four_cc == "DXT1" || four_cc == "DXT5") << file;
    bool cube = (u32(b, 112) & 0x200) != 0;
    // Sides are rounded up to whole blocks, with room for one image level per face. A 64 by 32
    // DXT1 picture needs 128 + 16 * 8 * 8 = 1152 bytes, and as a cube 128 + 6 * 1024 = 6272.
    size_t expected = 128 + size_t((width + 3) / 4) * ((height + 3) / 4) * block * (cube ? 6 : 1);
    EXPECT_EQ(b.size(), expected) << file;
  }
  std::string refmap = read_all(kData / "graphics" / "refmap.dds");
  ASSERT_GE(refmap.size(), 128u);
  // The mask joins the cube flag 0x200 with the six face flags 0x400 to 0x8000, so a cube lacking
  // a face fails.
  EXPECT_EQ(u32(refmap, 112) & 0xFE00, 0xFE00u) << "refmap.dds must be a cube with six faces";
}

TEST_F(DataTest, MusicFilesAreOggOrMp3) {
  // The empty extension lists all files, so one of another type is reached and fails below.
  for (const fs::path& path : files_under("music", "")) {
    std::string b = read_all(path);
    ASSERT_GE(b.size(), 4u) << data_name(path);
    if (path.extension() == ".ogg") {
      EXPECT_EQ(b.substr(0, 4), "OggS") << data_name(path);
    } else {
      ASSERT_EQ(path.extension(), ".mp3") << data_name(path);
      bool id3 = b.substr(0, 3) == "ID3";
      // An MP3 without a leading tag starts with a frame, whose first eleven bits are set: FF FB
      // passes because FB & E0 is E0.
      bool sync = static_cast<unsigned char>(b[0]) == 0xFF &&
                  (static_cast<unsigned char>(b[1]) & 0xE0) == 0xE0;
      EXPECT_TRUE(id3 || sync) << data_name(path);
    }
  }
}

}  // namespace
