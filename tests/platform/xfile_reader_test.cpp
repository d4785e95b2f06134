/*
 * Checks that model files are read into a tree of typed, named objects, from the text form and
 * from the binary form. Fixtures and short texts go through the reader, and the tests look at the
 * order, values, strings, children and references of the result. To compare the two forms, a
 * parsed text file is written out as binary, parsed again and walked side by side with the first
 * tree. Broken inputs must fail with a reason and leave no objects behind.
 */
#include "platform/xfile_reader.h"

#include "../../tools/xfile_binary_writer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace {

std::string fixture(const char* name) { return std::string(QV_FIXTURES) + "/x/" + name; }

// A failed read is reported but cannot stop the caller, because the framework's ASSERT macros need
// a function that returns void. Callers therefore check the object count before they index into
// the result.
XFile read_fixture(const char* name) {
  XFile file;
  std::string error;
  EXPECT_TRUE(read_xfile(fixture(name), file, error)) << name << ": " << error;
  return file;
}

// The length is passed separately, so zero bytes inside the string reach the parser. That lets the
// binary cases further down use this helper too.
bool parse_text(const std::string& text, XFile& file, std::string& error) {
  return parse_xfile(reinterpret_cast<const uint8_t*>(text.data()), text.size(), file, error);
}

// Trees are equal when types, names, references, strings and numbers (as 32-bit floats, the
// precision of the binary form) match, in order.
void expect_same_tree(const XObject& a, const XObject& b, const std::string& path) {
  EXPECT_EQ(a.type, b.type) << path;
  EXPECT_EQ(a.name, b.name) << path;
  EXPECT_EQ(a.is_reference, b.is_reference) << path;
  // A failed ASSERT leaves only this call of the recursion. It protects the indexing below, while
  // the caller still goes on to the sibling objects.
  ASSERT_EQ(a.values.size(), b.values.size()) << path;
  for (size_t i = 0; i < a.values.size(); ++i) {
    ASSERT_EQ(a.values[i].is_string(), b.values[i].is_string()) << path << " value " << i;
    if (a.values[i].is_string()) {
      // Each object keeps its own strings and a value holds only an index into them, so the
      // contents are compared and the indexes are not.
      EXPECT_EQ(a.strings[size_t(a.values[i].string_index)],
                b.strings[size_t(b.values[i].string_index)])
          << path << " value " << i;
    } else {
      // Text numbers are held in higher precision. A value like 0.1 written as a 4-byte float does
      // not come back as the same double, but both sides round to the same float.
      EXPECT_EQ(float(a.values[i].number), float(b.values[i].number)) << path << " value " << i;
    }
  }
  ASSERT_EQ(a.children.size(), b.children.size()) << path;
  for (size_t i = 0; i < a.children.size(); ++i) {
    expect_same_tree(a.children[i], b.children[i],
                     path + "/" + a.children[i].type + ":" + a.children[i].name);
  }
}

TEST(XFileReader, KeepsObjectsInFileOrderWithTheirData) {
  XFile file = read_fixture("cube_face_normals.x");
  ASSERT_EQ(file.objects.size(), 2u);
  EXPECT_EQ(file.objects[0].type, "Material");
  EXPECT_EQ(file.objects[0].name, "Red");
  // Four numbers of face colour, one of power, three of specular and three of emissive colour make
  // 11.
  EXPECT_EQ(file.objects[0].values.size(), 11u);

  const XObject& mesh = file.objects[1];
  EXPECT_EQ(mesh.type, "Mesh");
  EXPECT_EQ(mesh.name, "Cube");
  // 8 vertices of 3, then 6 faces of 1 + 4 values, each with its count in front.
  EXPECT_EQ(mesh.values.size(), 1u + 24u + 1u + 30u);
  // Counts stay in the flat value list: value 0 is the number of vertices, and the first
  // coordinate follows at index 1.
  EXPECT_EQ(mesh.values[0].number, 8);
  EXPECT_EQ(mesh.values[1].number, -1.0);
  ASSERT_EQ(mesh.children.size(), 2u);
  EXPECT_EQ(mesh.children[0].type, "MeshNormals");
  EXPECT_EQ(mesh.children[1].type, "MeshMaterialList");

  // The material list refers to Red by name; the reference stays a reference.
  const XObject& list = mesh.children[1];
  ASSERT_EQ(list.children.size(), 1u);
  EXPECT_TRUE(list.children[0].is_reference);
  EXPECT_EQ(list.children[0].name, "Red");
  // The search returns a pointer to the object inside the file, not to a copy. Name and type must
  // both match, and an empty name finds nothing.
  EXPECT_EQ(find_x_object(file, "Red", "Material"), &file.objects[0]);
  EXPECT_EQ(find_x_object(file, "Red", "Mesh"), nullptr);
  EXPECT_EQ(find_x_object(file, "", ""), nullptr);
}

TEST(XFileReader, SkipsTemplatesAndUnknownObjectsAndKeepsStrings) {
  XFile file = read_fixture("two_materials.x");
  ASSERT_EQ(file.objects.size(), 2u);  // the template declaration is not an object
  const XObject& mesh = file.objects[1];
  ASSERT_EQ(mesh.children.size(), 1u);  // Decoration is skipped, its values with it
  EXPECT_EQ(mesh.children[0].type, "MeshMaterialList");
  const XObject* texture = find_x_child(file.objects[0], "TextureFilename");
  ASSERT_NE(texture, nullptr);
  ASSERT_EQ(texture->values.size(), 1u);
  ASSERT_TRUE(texture->values[0].is_string());
  // The '#' would start a comment outside quotes; inside a string it is kept, as is the case of
  // the letters.
  EXPECT_EQ(texture->strings[0], "Glass#.JPG");
  // An unnamed material inside the list and a named one.
  const XObject& list = mesh.children[0];
  ASSERT_EQ(list.children.size(), 2u);
  EXPECT_EQ(list.children[0].name, "Wood");
  // Objects written in place and references share one list of children in file order, so users
  // must check the flag on each.
  EXPECT_TRUE(list.children[1].is_reference);
}

TEST(XFileReader, ReadsFramesNestedInFrames) {
  XFile file = read_fixture("body_arm.x");
  ASSERT_EQ(file.objects.size(), 3u);
  EXPECT_EQ(file.objects[0].type, "Header");
  const XObject& body = file.objects[2];
  EXPECT_EQ(body.type, "Frame");
  EXPECT_EQ(body.name, "Body");
  ASSERT_EQ(body.children.size(), 3u);
  EXPECT_EQ(body.children[0].type, "FrameTransformMatrix");
  EXPECT_EQ(body.children[0].values.size(), 16u);
  // The matrix is stored row by row, so index 13 is row 3, column 1: the vertical part of the
  // translation.
  EXPECT_EQ(body.children[0].values[13].number, 2.0);
  EXPECT_EQ(body.children[1].name, "Hull");
  EXPECT_EQ(body.children[2].name, "Arm");
  ASSERT_EQ(body.children[2].children.size(), 2u);
  EXPECT_EQ(body.children[2].children[1].name, "Claw");
}

TEST(XFileReader, BinaryFormGivesTheSameTreeAsTextForm) {
  for (const char* name :
       {"cube_face_normals.x", "quad_pentagon.x", "two_materials.x", "body_arm.x",
        "two_loose_meshes.x", "texture_file_name.x", "frames_no_material_list.x"}) {
    XFile text = read_fixture(name);
    // The binary form can carry numbers of 4 or 8 bytes, and the reader must learn from the file
    // which one it has.
    for (int float_bytes : {4, 8}) {
      std::vector<uint8_t> bytes = write_binary_xfile(text, float_bytes);
      XFile binary;
      std::string error;
      ASSERT_TRUE(parse_xfile(bytes.data(), bytes.size(), binary, error)) << name << ": " << error;
      ASSERT_EQ(text.objects.size(), binary.objects.size()) << name;
      for (size_t i = 0; i < text.objects.size(); ++i) {
        expect_same_tree(text.objects[i], binary.objects[i],
                         std::string(name) + ":" + text.objects[i].name);
      }
    }
  }
}

// The bytes of this fixture are read from disk and not made by the writer during the test. A
// mistake shared by writer and reader could pass the round trip above, but not this comparison.
TEST(XFileReader, CommittedBinaryFixtureMatchesItsTextForm) {
  XFile text = read_fixture("body_arm.x");
  XFile binary = read_fixture("body_arm_bin.x");
  ASSERT_EQ(text.objects.size(), binary.objects.size());
  for (size_t i = 0; i < text.objects.size(); ++i) {
    expect_same_tree(text.objects[i], binary.objects[i], text.objects[i].name);
  }
}

TEST(XFileReader, SkipsTemplatesWithRestrictions) {
  XFile file;
  std::string error;
  // The template bodies hold brackets, identifiers and the names of other types. All of that must
  // be passed over without creating objects, so that Root is the only one left.
  std::string text =
      "xof 0303txt 0032\n"
      "template Frame {\n <3D82AB46-62DA-11cf-AB39-0020AF71E433>\n [...]\n}\n"
      "template MeshMaterialList {\n <F6F23F42-7686-11cf-8F52-0040333594A3>\n"
      " DWORD nMaterials;\n DWORD nFaceIndexes;\n array DWORD faceIndexes[nFaceIndexes];\n"
      " [Material <3D82AB4D-62DA-11cf-AB39-0020AF71E433>]\n}\n"
      "Frame Root { }\n";
  ASSERT_TRUE(parse_text(text, file, error)) << error;
  ASSERT_EQ(file.objects.size(), 1u);
  EXPECT_EQ(file.objects[0].name, "Root");
}

// Changes the types at every depth and leaves the names alone. The cast to unsigned char is needed
// because toupper is undefined for negative values.
void upper_case_types(std::vector<XObject>& objects) {
  for (XObject& o : objects) {
    for (char& c : o.type) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    upper_case_types(o.children);
  }
}

TEST(XFileReader, KnownTemplatesAreMatchedWhateverTheirCase) {
  struct Case {
    const char* written;
    const char* kept;  // null: skipped as unknown
  };
  const Case cases[] = {
      {"TextureFileName", "TextureFilename"},
      {"texturefilename", "TextureFilename"},
      {"MESH", "Mesh"},
      {"frametransformmatrix", "FrameTransformMatrix"},
      {"meshMaterialList", "MeshMaterialList"},
      {"Frame", "Frame"},
      {"TextureFile", nullptr},
      {"Meshes", nullptr},
  };
  for (const Case& c : cases) {
    XFile file;
    std::string error;
    std::string text =
        std::string("xof 0303txt 0032\nFrame Root { ") + c.written + " Inner { 1; } }\n";
    ASSERT_TRUE(parse_text(text, file, error)) << c.written << ": " << error;
    ASSERT_EQ(file.objects.size(), 1u) << c.written;
    const std::vector<XObject>& children = file.objects[0].children;
    // The two unknown types resemble known ones, so matching ignores case but accepts neither a
    // shortened nor a lengthened name.
    if (!c.kept) {
      EXPECT_TRUE(children.empty()) << c.written;
      continue;
    }
    ASSERT_EQ(children.size(), 1u) << c.written;
    EXPECT_EQ(children[0].type, c.kept) << c.written;
    EXPECT_EQ(children[0].name, "Inner") << c.written;
    EXPECT_EQ(children[0].values.size(), 1u) << c.written;
  }
  // An exporter's spelling throughout a file: the texture name is found under its usual type.
  XFile file = read_fixture("texture_file_name.x");
  ASSERT_EQ(file.objects.size(), 1u);
  const XObject* list = find_x_child(file.objects[0], "MeshMaterialList");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->children.size(), 1u);
  EXPECT_EQ(list->children[0].type, "Material");
  const XObject* texture = find_x_child(list->children[0], "TextureFilename");
  ASSERT_NE(texture, nullptr);
  EXPECT_EQ(texture->strings.at(0), "wood.bmp");
  EXPECT_NE(find_x_child(file.objects[0], "MeshTextureCoords"), nullptr);
  // The binary form names its templates the same way.
  XFile shouted = file;
  // This is a full copy, so the original keeps the usual spelling and can serve as the expected
  // tree below.
  upper_case_types(shouted.objects);
  std::vector<uint8_t> bytes = write_binary_xfile(shouted);
  XFile binary;
  std::string error;
  ASSERT_TRUE(parse_xfile(bytes.data(), bytes.size(), binary, error)) << error;
  ASSERT_EQ(binary.objects.size(), 1u);
  expect_same_tree(file.objects[0], binary.objects[0], "Square");
}

TEST(XFileReader, NamesMayStartWithADigit) {
  XFile file;
  std::string error;
  ASSERT_TRUE(
      parse_text("xof 0303txt 0032\nFrame 3ds_box { Frame 2nd { } 1e3; 12; }\n", file, error))
      << error;
  ASSERT_EQ(file.objects.size(), 1u);
  EXPECT_EQ(file.objects[0].name, "3ds_box");
  ASSERT_EQ(file.objects[0].children.size(), 1u);
  EXPECT_EQ(file.objects[0].children[0].name, "2nd");
  ASSERT_EQ(file.objects[0].values.size(), 2u);
  EXPECT_EQ(file.objects[0].values[0].number, 1000.0);
}

TEST(XFileReader, AcceptsCommentsAndAnyLineEnds) {
  XFile file;
  std::string error;
  // The first comment ends at a lone '\r'. If only '\n' ended a comment, it would swallow the
  // start of Frame A. The header also announces 64-bit floats, which must be accepted for text.
  std::string text = "xof 0302txt 0064\r// note\rFrame A { # more\r\n Frame B { } }\n";
  ASSERT_TRUE(parse_text(text, file, error)) << error;
  ASSERT_EQ(file.objects.size(), 1u);
  ASSERT_EQ(file.objects[0].children.size(), 1u);
  EXPECT_EQ(file.objects[0].children[0].name, "B");
}

// Opens the given number of frames inside one another and closes them all, so that depth is the
// only possible reason for refusal.
std::string nested_frames(int depth) {
  std::string s = "xof 0303txt 0032\n";
  for (int i = 0; i < depth; ++i) s += "Frame F {\n";
  for (int i = 0; i < depth; ++i) s += "}\n";
  return s;
}

// Appends raw bytes to a 16-byte binary header. Copying by range keeps the zero bytes, which
// building from a C string would cut off.
std::string binary_header_and(std::vector<uint8_t> tail) {
  std::string s = "xof 0303bin 0032";
  s.append(tail.begin(), tail.end());
  return s;
}

TEST(XFileReader, RefusesBrokenFilesWithAReason) {
  struct Case {
    const char* what;
    std::string bytes;
  };
  // The cases fail at different stages: in the header, in the grammar of the text, at the nesting
  // limit and in the binary tokens. Each label is printed if its case goes wrong.
  const Case cases[] = {
      {"empty", ""},
      {"short header", "xof 0303"},
      {"not a model", "hello world, this is text"},
      {"compressed", "xof 0303tzip0032xxxxxxxx"},
      {"unknown format", "xof 0303abcd0032"},
      {"unknown float size", "xof 0303txt 0016"},
      {"object not closed", "xof 0303txt 0032\nMesh M { 3; 1.0;"},
      {"stray closing brace", "xof 0303txt 0032\n}"},
      {"no brace after the type", "xof 0303txt 0032\nMesh M 3;"},
      {"unterminated string", "xof 0303txt 0032\nTextureFilename { \"a.jpg; }"},
      {"malformed number", "xof 0303txt 0032\nMesh { 1.2.3; }"},
      {"garbage character", "xof 0303txt 0032\nMesh { 1; @ }"},
      {"reference not closed", "xof 0303txt 0032\nMeshMaterialList { { Red "},
      {"template not closed", "xof 0303txt 0032\ntemplate T { <1234> DWORD a;"},
      {"nesting too deep", nested_frames(kMaxXNesting + 2)},
      {"binary: odd byte", binary_header_and({1})},
      {"binary: name longer than the file", binary_header_and({1, 0, 0xff, 0xff, 0xff, 0x7f, 'a'})},
      {"binary: huge list", binary_header_and({1, 0, 4, 0,    0,    0,    'M',  'e', 's', 'h', 10,
                                               0, 6, 0, 0xff, 0xff, 0xff, 0xff, 1,   0,   0,   0})},
      {"binary: unknown token", binary_header_and({0x99, 0x00})},
      {"binary: truncated object",
       binary_header_and({1, 0, 4, 0, 0, 0, 'M', 'e', 's', 'h', 10, 0})},
  };
  for (const Case& c : cases) {
    XFile file;
    std::string error;
    EXPECT_FALSE(parse_text(c.bytes, file, error)) << c.what;
    EXPECT_FALSE(error.empty()) << c.what;
    // Objects read before the error must not be handed out: the unclosed mesh has values by the
    // time the text ends, yet the list has to be empty.
    EXPECT_TRUE(file.objects.empty()) << c.what;
  }
  // Nesting up to the limit is fine.
  XFile file;
  std::string error;
  // One level below the limit must pass and two above it must fail; the depths between are not
  // tested.
  EXPECT_TRUE(parse_text(nested_frames(kMaxXNesting - 1), file, error)) << error;
}

TEST(XFileReader, ReportsWhereTextGoesWrong) {
  XFile file;
  std::string error;
  EXPECT_FALSE(parse_text("xof 0303txt 0032\nFrame A {\n\n 1; ! }", file, error));
  EXPECT_NE(error.find("line 4"), std::string::npos) << error;
}

TEST(XFileReader, MissingFileIsAFailure) {
  XFile file;
  std::string error;
  // A file that cannot be read is reported like a broken one, through the return value and the
  // reason.
  EXPECT_FALSE(read_xfile(fixture("no_such_model.x"), file, error));
  EXPECT_FALSE(error.empty());
}

}  // namespace
