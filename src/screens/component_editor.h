#pragma once
// The component editor's state and window slots, shared by its screen (files, parts, dummies,
// sliders, preview) and its joint and light tools.

#include "robot/component.h"
#include "screens/editor_screens.h"

class Robot;
class SceneObject;

enum ComponentChoice : int {
  CHOSE_NONE = 0,
  CHOSE_FILE = 1,   // a file in "Available Comp"
  CHOSE_MODEL = 2,  // a model in "Available Parts"
  CHOSE_PART = 3,   // a part or dummy in "Existing Parts"
  CHOSE_LIGHT = 4,
  CHOSE_JOINT = 5,
};

enum SliderMode : int { SLIDE_POSITION = 0, SLIDE_SCALE = 1, SLIDE_ANGLE = 2 };

constexpr int kPartEntries = 256;
constexpr int kJointEntries = 256;
constexpr int kDummyOwner = -1;

// One row of "Existing Parts".
struct PartEntry {
  int owner;  // the robot's component holding the part, kDummyOwner for a dummy
  int index;  // the part's row in that component, or the dummy's child index in the robot
  SceneObject* object;
};

// One row of "Existing Joints": the part entry rows of its two ends.
struct JointEntry {
  int a, b;
};

struct ComponentEditorState {
  int choice = CHOSE_NONE;
  int slider_mode = SLIDE_POSITION;
  PartEntry parts[kPartEntries] = {};
  int part_count = 0;
  int chosen_part = kNoIndex;
  int object_a = 0, object_b = 0;
  JointEntry joints[kJointEntries] = {};
  int joint_count = 0;
  int chosen_joint = 0;
  int chosen_light = 0;
  float drag_base[3] = {};
  bool unsaved = false;
};

extern ComponentEditorState g_component_editor;

enum ComponentSlot : int {
  CS_FILES,
  CS_NAME,
  CS_PICTURE,
  CS_MODELS,
  CS_PARTS,
  CS_JOINT_TYPES,
  CS_JOINTS,
  CS_LIGHTS,
  CS_LOAD,
  CS_SAVE,
  CS_NEW,
  CS_CLOSE,
  CS_EDIT_FILE,
  CS_SET_A,
  CS_SET_B,
  CS_ADD_PART,
  CS_ADD_DUMMY,
  CS_REMOVE_PART,
  CS_RESET,
  CS_ADD_JOINT,
  CS_REMOVE_JOINT,
  CS_REMOVE_LIGHT,
  CS_ADD_RED,
  CS_ADD_GREEN,
  CS_TAB_POSITION,
  CS_TAB_SCALE,
  CS_TAB_ANGLE,
  CS_SLIDERS  // three labels, then three sliders
};

// Private messages of the component editor, sent only to itself.
enum ComponentMessage : int { GM_REFILL_PARTS = 14, GM_REFILL_JOINTS = 15, GM_REFILL_LIGHTS = 16 };

// The robot under edit (the scene's selected robot), or null.
Robot* edited_robot();
inline OffsetSliders component_sliders(Window& w) { return offset_sliders_in(w, CS_SLIDERS); }
// The part entry row whose object is physics object body, or kNoIndex.
int part_row_of_body(int body);
// The physics object of a part entry row, or kNoIndex.
int body_of_part_row(int row);

// Joints and lights (component_joints.cpp).
void set_joint_end(Window& w, bool end_a);
void add_joint(Window& w);
void remove_joint(Window& w);
void refill_joints(Window& w);
void choose_joint(Window& w);
void add_light(Window& w, uint32_t colour);
void remove_light(Window& w);
void refill_lights(Window& w);
void choose_light(Window& w);
// The anchor or light position under the sliders: the base at a press, the new one on a change.
void take_joint_or_light_base();
void slide_joint_or_light(Window& w);
// The first joint entry with the row as an end, or kNoIndex.
int joint_with_end(int row);
// The captions of the two end buttons back to "Set Object A" and "Set Object B".
void reset_joint_ends(Window& w);
