// Anim: key-framed models posed at given times, played by their own update, bounded and picked.

#include "scene/anim.h"

#include "model_fixture.h"
#include "platform/null_render_device.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

namespace {

constexpr float kPi = 3.14159265f;

// A 2 × 2 × 2 box about the frame's origin.
const char* const kBoxMesh = R"(
  Mesh box {
    8;
    -1;-1;-1;, 1;-1;-1;, 1;1;-1;, -1;1;-1;, -1;-1;1;, 1;-1;1;, 1;1;1;, -1;1;1;;
    6;
    4;0,3,2,1;, 4;4,5,6,7;, 4;0,1,5,4;, 4;2,3,7,6;, 4;0,4,7,3;, 4;1,2,6,5;;
  }
)";

// A model whose frame "arm" stands at (1, 2, 3) in the file and holds the box; animation is the
// body of an Animation that moves it (keys and all).
std::string arm_model(const std::string& animation) {
  return std::string(
             "xof 0303txt 0032\nFrame arm {\n  FrameTransformMatrix {\n"
             "    1,0,0,0, 0,1,0,0, 0,0,1,0, 1,2,3,1;;\n  }\n") +
         kBoxMesh + "}\nAnimationSet play {\n  Animation {\n    { arm }\n" + animation + "  }\n}\n";
}

std::string key_block(int type, const std::string& keys) {
  return "    AnimationKey {\n      " + std::to_string(type) + ";\n" + keys + "    }\n";
}

// Rotation keys as the file holds them: w first. The key at 30 turns by 90 degrees about y.
const std::string kRotationKeys =
    key_block(0, "      2;\n      0;4;1,0,0,0;;,\n      30;4;0.70710678,0,0.70710678,0;;;\n");
const std::string kPositionKeys =
    key_block(2, "      2;\n      0;3;0,0,0;;,\n      10;3;10,0,0;;;\n");
const std::string kScaleKeys = key_block(1, "      2;\n      0;3;1,1,1;;,\n      10;3;3,3,3;;;\n");
// Two matrices: key 0 moves to (5, 0, 0), key 10 to (0, 7, 0).
const std::string kMatrixKeys =
    key_block(4,
              "      2;\n      0;16;1,0,0,0,0,1,0,0,0,0,1,0,5,0,0,1;;,\n"
              "      10;16;1,0,0,0,0,1,0,0,0,0,1,0,0,7,0,1;;;\n");

void expect_matrix_near(const Matrix& actual, const Matrix& expected) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c)
      EXPECT_NEAR(actual.m[r][c], expected.m[r][c], 1e-4f) << "element " << r << c;
}

class AnimTest : public ModelFixture {
 protected:
  // Writes the model text as parts\<file> and loads it into anim.
  Result load(Anim& anim, const std::string& text, const std::string& file = "anim_arm.x") {
    data.write("parts/" + file, text);
    return anim.load(("parts\\" + file).c_str());
  }
  SFrame& arm(Anim& anim) {
    SFrame* frame = anim.element->root->find_frame("arm");
    EXPECT_NE(frame, nullptr);
    return *frame;
  }
};

struct PoseCase {
  const char* what;
  std::string keys;
  float t;
  Matrix expected;
};

TEST_F(AnimTest, PosingInterpolatesEachKindOfKeyAndWrapsAtTheLastKey) {
  const Matrix file_place = matrix_translation(1, 2, 3);
  const PoseCase cases[] = {
      // Conjugated: the file's turn by +90 degrees about y poses as −90, half way at 15.
      {"rotation half way", kRotationKeys, 15, matrix_rotation_y(-kPi / 4) * file_place},
      {"rotation at its last key wraps to the first", kRotationKeys, 30, file_place},
      {"position", kPositionKeys, 2.5f, matrix_translation(2.5f, 0, 0)},
      {"position past the last key", kPositionKeys, 12.5f, matrix_translation(2.5f, 0, 0)},
      {"scale keeps the file's place", kScaleKeys, 5, matrix_scaling(2, 2, 2) * file_place},
      {"scale, then turn, then move", kScaleKeys + kRotationKeys + kPositionKeys, 5,
       matrix_scaling(2, 2, 2) * matrix_rotation_y(-kPi / 12) * matrix_translation(5, 0, 0)},
      {"matrix key past half way", kMatrixKeys, 6, matrix_translation(0, 7, 0)},
      {"matrix key at half way", kMatrixKeys, 5, matrix_translation(5, 0, 0)},
      {"matrix key at the end wraps", kMatrixKeys, 10, matrix_translation(5, 0, 0)},
      {"matrix keys rule the others", kMatrixKeys + kPositionKeys, 6, matrix_translation(0, 7, 0)},
  };
  for (const PoseCase& c : cases) {
    SCOPED_TRACE(c.what);
    Anim anim;
    ASSERT_EQ(load(anim, arm_model(c.keys)), RESULT_OK) << log_text();
    anim.set_time(c.t);
    expect_matrix_near(arm(anim).local, c.expected);
    // The frame's place in the world follows at once.
    expect_matrix_near(arm(anim).combined, c.expected * anim.world);
  }
}

TEST_F(AnimTest, PosingCloserThanTheLeastStepChangesNothing) {
  Anim anim;
  ASSERT_EQ(load(anim, arm_model(kPositionKeys)), RESULT_OK);
  anim.set_time(5);
  anim.set_time(5.005f);
  EXPECT_FLOAT_EQ(anim.posed_time, 5.0f);
  expect_matrix_near(arm(anim).local, matrix_translation(5, 0, 0));
  // Small steps that add up still pose once they pass the least step.
  anim.set_time(5.006f);
  anim.set_time(5.012f);
  expect_matrix_near(arm(anim).local, matrix_translation(5.012f, 0, 0));
}

TEST_F(AnimTest, OwnUpdatePlaysAtItsRateWrapsAndStopsWhileHidden) {
  Anim anim;
  ASSERT_EQ(
      load(anim, arm_model(key_block(2, "      2;\n      0;3;0,0,0;;,\n      60;3;60,0,0;;;\n"))),
      RESULT_OK);
  EXPECT_FLOAT_EQ(anim.anim_length, 60.0f);
  EXPECT_FLOAT_EQ(anim.anim_rate, 30.0f);
  proxie->frame_dt = 0.1f;
  anim.update();
  EXPECT_FLOAT_EQ(anim.anim_time, 0.0f) << "not animating";
  anim.animating = true;
  anim.anim_time = 55;
  anim.update();
  EXPECT_NEAR(anim.anim_time, 58.0f, 1e-4f);
  anim.prepare_frames();  // as drawing does
  expect_matrix_near(arm(anim).local, matrix_translation(58, 0, 0));
  anim.update();
  EXPECT_NEAR(anim.anim_time, 1.0f, 1e-4f);  // 61 wraps
  anim.visible = false;
  anim.update();
  EXPECT_NEAR(anim.anim_time, 1.0f, 1e-4f);
  anim.prepare_frames();
  expect_matrix_near(arm(anim).local, matrix_translation(1, 0, 0));
}

// What is drawn after an update shows that step's pose at that step's place, standing or flying,
// however many steps went by undrawn; the editor's box follows the pose as well.
TEST_F(AnimTest, DrawingShowsThePoseAndThePlaceOfTheLastUpdate) {
  NullRenderDevice device;
  app->device = &device;
  app->culling_off = 1;  // drawn wherever the camera looks
  for (bool flying : {false, true}) {
    SCOPED_TRACE(flying ? "flying" : "standing");
    Anim anim;
    ASSERT_EQ(load(anim, arm_model(kPositionKeys)), RESULT_OK);
    anim.animating = true;
    anim.set_position(0, 0, 5);  // before the camera, not in it
    if (flying) anim.set_velocity(0, 0, 12);
    proxie->frame_dt = 0.1f;
    proxie->step_dt = 0.1f;
    for (int step = 0; step < 4; ++step) {
      anim.update();
      if (step == 1) continue;  // a step that is not drawn
      anim.render();
      const Matrix drawn = arm(anim).combined;
      anim.element->root->combine(anim.world);
      EXPECT_EQ(std::memcmp(&drawn, &arm(anim).combined, sizeof(Matrix)), 0) << "step " << step;
    }
    EXPECT_NEAR(anim.world_position().z, flying ? 9.8f : 5.0f, 1e-4f);
    expect_matrix_near(arm(anim).local, matrix_translation(2, 0, 0));  // 12 ticks wrap to 2
  }
  proxie->editor_mode = 1;
  Anim anim;
  ASSERT_EQ(load(anim, arm_model(kPositionKeys)), RESULT_OK);
  anim.animating = true;
  anim.set_position(0, 0, 5);
  anim.update();
  // Three ticks in, the arm stands at x 3 and holds a box of half size 1.
  EXPECT_NEAR(anim.bounds_min.x, 2.0f, 1e-4f);
  EXPECT_NEAR(anim.bounds_max.x, 4.0f, 1e-4f);
  proxie->editor_mode = 0;
  app->culling_off = 0;
  app->device = nullptr;
}

TEST_F(AnimTest, NameFolderAndBoxComeFromTheLoad) {
  Anim anim;
  EXPECT_STREQ(anim.name, "anim");
  EXPECT_EQ(anim.type_code, OBJ_ANIM);
  data.write("parts/anim_arm.x", arm_model(kPositionKeys));
  ASSERT_EQ(anim.load("Parts\\Anim_Arm.x"), RESULT_OK);
  EXPECT_STREQ(anim.name, "Parts\\Anim_Arm.x");
  EXPECT_STREQ(anim.model_folder, "Parts");
  EXPECT_EQ(anim.element->file_name, "Parts\\Anim_Arm.x");
  // The box about the frame's place (1, 2, 3), around the object's position.
  EXPECT_TRUE(anim.bounds_min == (Vector3{0, 1, 2}));
  EXPECT_TRUE(anim.bounds_max == (Vector3{2, 3, 4}));
  EXPECT_TRUE(anim.own_max == anim.bounds_max);
  EXPECT_NEAR(anim.radius, std::sqrt(29.0f), 1e-5f);
  // Loaded below a parent, the radius reaches the parent's table, which the ray queries read.
  SceneObject parent;
  Anim* attached = nullptr;
  ASSERT_EQ(create_anim(&parent, &attached), RESULT_OK);
  ASSERT_EQ(attached->load("Parts\\Anim_Arm.x"), RESULT_OK);
  EXPECT_TRUE(parent.child_spheres_hold_the_children());

  data.write("loose.x", arm_model(kPositionKeys));
  Anim bare;
  ASSERT_EQ(bare.load("loose.x"), RESULT_OK);
  EXPECT_STREQ(bare.model_folder, "");
}

TEST_F(AnimTest, AMeshWithoutAMaterialListIsMidGreyAndAListKeepsItsColours) {
  Anim plain;
  ASSERT_EQ(load(plain, arm_model(kPositionKeys)), RESULT_OK);  // the box has no list
  ASSERT_EQ(arm(plain).containers.size(), 1u);
  const Mesh& grey = *arm(plain).containers[0];
  ASSERT_EQ(grey.material_count, 1u);
  EXPECT_FLOAT_EQ(grey.materials[0].diffuse.r, 0.5f);
  EXPECT_FLOAT_EQ(grey.materials[0].diffuse.b, 0.5f);
  EXPECT_FLOAT_EQ(grey.materials[0].diffuse.a, 1.0f);  // opaque, so that it is seen at all
  EXPECT_FLOAT_EQ(grey.materials[0].ambient.g, 0.5f);
  EXPECT_EQ(grey.textures[0], nullptr);

  std::string red = arm_model(kPositionKeys);
  red.insert(
      red.find("  }\n}\nAnimationSet"),
      "    MeshMaterialList { 1; 6; 0,0,0,0,0,0;; Material { 1;0;0;1;; 0; 0;0;0;; 0;0;0;; } }\n");
  Anim coloured;
  ASSERT_EQ(load(coloured, red, "anim_red.x"), RESULT_OK);
  const Mesh& mesh = *arm(coloured).containers[0];
  ASSERT_EQ(mesh.material_count, 1u);
  EXPECT_FLOAT_EQ(mesh.materials[0].diffuse.r, 1.0f);
  EXPECT_FLOAT_EQ(mesh.materials[0].diffuse.g, 0.0f);
  EXPECT_FLOAT_EQ(mesh.materials[0].ambient.r, 1.0f);
}

TEST_F(AnimTest, BoxOfATurnedFrameHoldsItsWholeMesh) {
  std::string turned = arm_model(kPositionKeys);
  // A quarter turn about y, half of it: 45 degrees, at the origin.
  turned.replace(turned.find("1,0,0,0, 0,1,0,0, 0,0,1,0, 1,2,3,1;;"), 36,
                 "0.70710678,0,-0.70710678,0, 0,1,0,0, 0.70710678,0,0.70710678,0, 0,0,0,1;;");
  Anim anim;
  ASSERT_EQ(load(anim, turned), RESULT_OK);
  EXPECT_NEAR(anim.bounds_min.x, -std::sqrt(2.0f), 1e-4f);
  EXPECT_NEAR(anim.bounds_max.x, std::sqrt(2.0f), 1e-4f);
  EXPECT_NEAR(anim.bounds_min.z, -std::sqrt(2.0f), 1e-4f);
  EXPECT_NEAR(anim.bounds_max.z, std::sqrt(2.0f), 1e-4f);
  EXPECT_NEAR(anim.bounds_max.y, 1.0f, 1e-5f);
}

TEST_F(AnimTest, BrokenFilesFailWithTheirCodeAndKeepTheModelLoadedBefore) {
  Anim anim;
  EXPECT_EQ(anim.load(nullptr), E_INVALIDARG_RESULT);
  EXPECT_EQ(anim.load("x"), E_FAIL_RESULT);
  EXPECT_EQ(anim.load("parts\\missing.x"), E_FAIL_RESULT);
  ASSERT_EQ(load(anim, arm_model(kPositionKeys)), RESULT_OK);
  const DrawElement* first = anim.element.get();
  struct Bad {
    const char* what;
    std::string text;
    Result code;
  };
  std::string unknown_frame = arm_model(kPositionKeys);
  unknown_frame.replace(unknown_frame.find("{ arm }"), 7, "{ leg }");
  const Bad bad[] = {
      {"a reference to no frame", unknown_frame, E_INVALIDARG_RESULT},
      {"two blocks of one type", arm_model(kPositionKeys + kPositionKeys), E_INVALIDARG_RESULT},
      {"key type 3", arm_model(key_block(3, "      1;\n      0;3;0,0,0;;;\n")),
       E_INVALIDARG_RESULT},
      {"more keys than held", arm_model(key_block(2, "      9;\n      0;3;0,0,0;;;\n")),
       E_INVALIDARG_RESULT},
      {"a key with the wrong value count", arm_model(key_block(2, "      1;\n      0;2;0,0;;;\n")),
       E_INVALIDARG_RESULT},
      {"not a model", "garbage", D3DXERR_INVALIDDATA_RESULT},
  };
  for (const Bad& b : bad) {
    SCOPED_TRACE(b.what);
    EXPECT_EQ(load(anim, b.text, "broken.x"), b.code);
    EXPECT_EQ(anim.element.get(), first);
  }
  EXPECT_NE(log_text().find("Could not load animated model parts\\broken.x"), std::string::npos);
}

// Rays from every side meet the crossed rectangles of a box at (0, 0, 10).
TEST_F(AnimTest, PickingMeetsTheCrossedRectanglesFromEitherSide) {
  std::string centred = arm_model(kPositionKeys);
  centred.replace(centred.find("1,2,3,1;;"), 9, "0,0,0,1;;");
  SceneObject root;
  Anim* anim = nullptr;
  ASSERT_EQ(create_anim(&root, &anim), RESULT_OK);
  ASSERT_EQ(load(*anim, centred), RESULT_OK);
  anim->set_position(0, 0, 10);
  root.compute_radius();
  struct Ray {
    Vector3 origin, direction;
    float distance;  // 0: no hit
  };
  const Ray rays[] = {
      {{0, 0, 0}, {0, 0, 1}, 10},    {{0, 0, 20}, {0, 0, -1}, 10},
      {{-10, 0, 10}, {1, 0, 0}, 10}, {{10, 0.5f, 10.5f}, {-1, 0, 0}, 10},
      {{0, 5, 0}, {0, 0, 1}, 0},     {{0, 0, 20}, {0, 0, 1}, 0},
  };
  for (const Ray& ray : rays) {
    proxie->pick_distance = 1e6f;
    SceneObject* result = nullptr;
    float distance = 0;
    root.ray_pick(ray.direction, ray.origin, result, distance);
    if (ray.distance == 0) {
      EXPECT_EQ(result, nullptr);
      continue;
    }
    EXPECT_EQ(result, anim);
    EXPECT_NEAR(proxie->pick_distance, ray.distance, 1e-4f);
    // The normal of the rectangle met faces the ray.
    Vector3 n = {proxie->hit_normal[0], proxie->hit_normal[1], proxie->hit_normal[2]};
    EXPECT_LT(vec3_dot(n, ray.direction), 0.0f);
  }
}

TEST_F(AnimTest, ModelWithoutMeshesHasAnEmptyBoxThatNoRayMeets) {
  SceneObject root;
  Anim* anim = nullptr;
  ASSERT_EQ(create_anim(&root, &anim), RESULT_OK);
  ASSERT_EQ(load(*anim, "xof 0303txt 0032\nFrame empty {\n}\n"), RESULT_OK);
  anim->set_position(3, 0, 0);
  EXPECT_TRUE(anim->bounds_min == (Vector3{0, 0, 0}));
  EXPECT_TRUE(anim->bounds_max == (Vector3{0, 0, 0}));
  EXPECT_FLOAT_EQ(anim->radius, 0.0f);
  root.compute_radius();
  proxie->pick_distance = 1e6f;
  SceneObject* result = nullptr;
  float distance = 0;
  root.ray_pick({0, 0, 1}, {0, 0, -50}, result, distance);  // 3 beside the model
  EXPECT_EQ(result, nullptr);
}

}  // namespace
