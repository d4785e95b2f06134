// Graphic options: the rendering switches, music and speech, the sky box, the floor, the GUI's
// colour scheme, the birds, the GUI's transparency, the frame-rate limit and the physics time
// step. Most change at once; the sky box, floor and scheme on their "Press to change".

#include "screens/screens.h"

#include "audio/sound_manager.h"
#include "audio/speech.h"
#include "physics/physics_world.h"
#include "platform/file_util.h"
#include "render/d3d_app.h"
#include "render/gui_command.h"
#include "render/gui_painter.h"
#include "scene/scene_proxie.h"
#include "screens/screen_helpers.h"
#include "screens/settings_dialog.h"
#include "shell/scene.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Indexes into w.slots. Lists and sliders are kept as windows, the rest as controls, and the click
// and slider handlers recognise what was used by comparing its address with these entries.
enum GraphicSlot {
  SLOT_SHADERS = 0,
  SLOT_SHADOWS,
  SLOT_REFLECTIONS,
  SLOT_PATH,
  SLOT_EDITOR,
  SLOT_MUSIC,
  SLOT_SPEECH,
  SLOT_FRAME_LABEL,
  SLOT_FRAME_SLIDER,
  SLOT_STEP_LABEL,
  SLOT_STEP_SLIDER,
  SLOT_SKY_PICTURE,
  SLOT_SKY_LIST,
  SLOT_SKY_CHANGE,
  SLOT_FLOOR_PICTURE,
  SLOT_FLOOR_LIST,
  SLOT_FLOOR_CHANGE,
  SLOT_SCHEME_LIST,
  SLOT_SCHEME_CHANGE,
  SLOT_BIRDS_CAPTION,
  SLOT_BIRDS_SLIDER,
  SLOT_TRANSPARENCY_SLIDER,
};

// The position in this table is the scheme number stored in color_scheme, so reordering the names
// changes what a stored number means.
constexpr const char* kSchemeNames[kColourSchemes] = {
    "Air Force", "Navy Blue", "Army Green", "Army Brown", "Dark Blue", "Dark Green", "Dark Grey"};
constexpr float kTabX[8] = {-0.95f, -0.65f, -0.6f, -0.3f, -0.25f, 0.05f, 0.1f, 0.4f};
constexpr int kMaxBirds = 25;
// Keeps the slider's bottom end from setting a time step of zero.
constexpr float kMinTimeStep = 0.001f;
constexpr int kMaxSleepMs = 50;

// The five rendering switches of D3DApp, by slot.
struct RenderSwitch {
  int slot;
  const char* text;
  // A pointer to member, so one table row serves both ways: build_switches reads the flag through
  // it and on_click writes it back.
  uint8_t D3DApp::*flag;
};

// A further switch needs a slot and a row here; the loops that build and read the boxes pick it up
// from the table.
constexpr RenderSwitch kSwitches[] = {
    {SLOT_SHADERS, "Use Shaders", &D3DApp::use_shaders},
    {SLOT_SHADOWS, "See Shadows", &D3DApp::use_shadow},
    {SLOT_REFLECTIONS, "See Reflections", &D3DApp::use_reflection},
    {SLOT_PATH, "See Robot Path", &D3DApp::use_path},
    {SLOT_EDITOR, "Use Internal Editor", &D3DApp::use_editor},
};

void show_frame_rate(const Window& w) {
  char text[64];
  // The limit is worked out from the sleep alone and rounded up: 30 ms gives 33.3 and shows 34.
  // The max keeps a sleep of 0 from dividing by zero, and it shows 1000.
  int rate = static_cast<int>(std::ceil(1000.0 / std::max(1, g_d3d_app->sleep_time)));
  std::snprintf(text, sizeof text, "Frame Rate Limit %d", rate);
  slot_control(w, SLOT_FRAME_LABEL).set_text(text);
}

// Zero stands for no physics world, which puts the slider at its start and 0 ms in the label.
float time_step() { return g_physics ? g_physics->time_step : 0.0f; }

void show_time_step(const Window& w) {
  char text[64];
  // Rounded up to whole milliseconds, after taking off a sliver so that float noise cannot add
  // one: 0.005 s that comes out a hair above 5 still shows 5, while 0.0052 s shows 6.
  std::snprintf(text, sizeof text, "Simulation Step %d ms",
                static_cast<int>(std::ceil(time_step() * 1000.0f - 1e-4f)));
  slot_control(w, SLOT_STEP_LABEL).set_text(text);
}

void show_birds(const Window& w) {
  char text[32];
  std::snprintf(text, sizeof text, "Birds %d", g_scene_proxie->num_birds);
  slot_control(w, SLOT_BIRDS_CAPTION).set_text(text);
}

// The format must hold exactly one %s, which receives the name. Paths longer than the buffer are
// cut, and without a painter the picture stays as it was.
void load_picture(Control& picture, const char* format, const char* name) {
  char path[128];
  std::snprintf(path, sizeof path, format, name);
  if (g_painter) g_painter->reload_texture(path, &picture.image);
}

// The position is in the slider's own units. Callers scale their setting to it, and on_slider must
// undo the same scale.
Window& add_slider(Window& w, int slot, float x1, float y1, float x2, float y2, int frame_type,
                   float position) {
  Window& slider = add_framed_child(w, x1, y1, x2, y2, frame_type);
  slider.slider_set(position);
  w.slots[slot].window = &slider;
  return slider;
}

void build_switches(Window& w) {
  D3DApp& app = *g_d3d_app;
  float top = 0.9f;
  for (const RenderSwitch& s : kSwitches) {
    w.slots[s.slot].control =
        &add_check_box(w, -0.9f, top - 0.1f, -0.45f, top, s.text, app.*s.flag);
    // Each box is 0.1 high and the step is 0.15, leaving a gap of 0.05: the first spans 0.8 to
    // 0.9, the second 0.65 to 0.75.
    top -= 0.15f;
  }
  w.slots[SLOT_MUSIC].control =
      &add_check_box(w, 0.5f, 0.8f, 0.9f, 0.9f, "Play Music", g_sound && g_sound->music_on);
  w.slots[SLOT_SPEECH].control =
      &add_check_box(w, 0.5f, 0.65f, 0.9f, 0.75f, "Use Speech", g_speech && g_speech->speech_on);
}

void build_rate_sliders(Window& w) {
  w.slots[SLOT_FRAME_LABEL].control = &add_control(w, -0.35f, 0.8f, 0.3f, 0.9f, CTRL_LABEL, "");
  // Five slider units per millisecond, undone by the 0.2 in on_slider: a sleep of 20 ms sits at
  // 100 and reads back as 20.
  add_slider(w, SLOT_FRAME_SLIDER, -0.35f, 0.7f, 0.3f, 0.8f, FRAME_HSLIDER,
             g_d3d_app->sleep_time * 5.0f);
  // The label was created empty and is filled through its slot, so this can only come after the
  // slot is set.
  show_frame_rate(w);
  w.slots[SLOT_STEP_LABEL].control = &add_control(w, -0.35f, 0.6f, 0.3f, 0.7f, CTRL_LABEL, "");
  // 5000 units per second, the inverse of the 0.0002 in on_slider: a step of 0.005 s sits at 25.
  add_slider(w, SLOT_STEP_SLIDER, -0.35f, 0.5f, 0.3f, 0.6f, FRAME_HSLIDER, time_step() * 5000.0f);
  show_time_step(w);
}

// A picture, its caption, its list and its "Press to change" in one column.
Window& build_column(Window& w, float x1, float x2, const char* caption, int picture_slot,
                     int list_slot, int change_slot) {
  // The picture starts empty and the list is returned unfilled; the caller supplies the content of
  // both.
  Control& picture = add_control(w, x1, -0.32f, x2, 0.05f, CTRL_PICTURE, "");
  w.slots[picture_slot].control = &picture;
  add_control(w, x1, 0.05f, x2, 0.13f, CTRL_CAPTION, caption);
  Window& list = add_framed_child(w, x1, -0.75f, x2, -0.35f, FRAME_LIST);
  w.slots[list_slot].window = &list;
  w.slots[change_slot].control =
      &add_control(w, x1, -0.92f, x2, -0.8f, CTRL_BUTTON, "Press to change");
  return list;
}

// The sky boxes are the graphics folder's sub-folders; "[NULL]" stands for none.
void build_sky_and_floor(Window& w) {
  SceneProxie& shared = *g_scene_proxie;
  Window& sky = build_column(w, -0.9f, -0.5f, "SkyBox Type", SLOT_SKY_PICTURE, SLOT_SKY_LIST,
                             SLOT_SKY_CHANGE);
  for (const std::string& name : g_file_util.list_folder("graphics\\*", true))
    sky.list_add(name.c_str());
  sky.list_add("[NULL]");
  // Selected only after the names and "[NULL]" are in, since the current sky box may be any of
  // them.
  sky.list_select_text(shared.skybox);
  load_picture(slot_control(w, SLOT_SKY_PICTURE), "graphics\\%s\\posz.jpg", shared.skybox);
  Window& floor = build_column(w, -0.4f, 0.0f, "Floor Type", SLOT_FLOOR_PICTURE, SLOT_FLOOR_LIST,
                               SLOT_FLOOR_CHANGE);
  floor.list_fill_from_files("graphics\\floor*.jpg", true);
  floor.list_select_text(shared.floor_texture);
  load_picture(slot_control(w, SLOT_FLOOR_PICTURE), "graphics\\%s", shared.floor_texture);
}

void build_scheme_and_panels(Window& w) {
  add_control(w, 0.05f, 0.05f, 0.4f, 0.14f, CTRL_CAPTION, "Color Scheme");
  Window& schemes = add_framed_child(w, 0.05f, -0.75f, 0.4f, 0.05f, FRAME_LIST);
  for (const char* name : kSchemeNames) schemes.list_add(name);
  schemes.list_select_index(g_d3d_app->color_scheme);
  w.slots[SLOT_SCHEME_LIST].window = &schemes;
  w.slots[SLOT_SCHEME_CHANGE].control =
      &add_control(w, 0.05f, -0.92f, 0.4f, -0.8f, CTRL_BUTTON, "Press to change");
  w.slots[SLOT_BIRDS_CAPTION].control =
      &add_control(w, 0.45f, 0.05f, 0.65f, 0.14f, CTRL_CAPTION, "");
  show_birds(w);
  add_control(w, 0.45f, -0.75f, 0.65f, 0.05f, CTRL_IMAGE_PANEL, "");
  // Ten slider units per bird, so the full 25 birds sit at 250.
  add_slider(w, SLOT_BIRDS_SLIDER, 0.48f, -0.7f, 0.58f, 0.0f, FRAME_VSLIDER,
             g_scene_proxie->num_birds * 10.0f);
  add_control(w, 0.7f, 0.05f, 0.9f, 0.14f, CTRL_CAPTION, "Transp");
  add_control(w, 0.7f, -0.75f, 0.9f, 0.05f, CTRL_IMAGE_PANEL, "");
  // Transparency uses the slider's units directly, from 0 to 255, so no scaling is needed here or
  // in on_slider.
  add_slider(w, SLOT_TRANSPARENCY_SLIDER, 0.73f, -0.7f, 0.83f, 0.0f, FRAME_VSLIDER,
             g_painter ? g_painter->gui_transparency : 255.0f);
}

void build(Window& w) {
  begin_settings_dialog(w, -1.0f, -1.0f, 1.0f, 1.08f, "Graphic Options");
  build_switches(w);
  build_rate_sliders(w);
  build_sky_and_floor(w);
  build_scheme_and_panels(w);
  add_settings_tabs(w, kTabX, -1.1f, -1.0f, false);
}

// True also guarantees that g_sound is not null, which switch_music relies on when it stops the
// music.
bool sound_available() { return g_sound && g_sound->ready; }
bool speech_available() { return g_speech && g_speech->available; }

// The click, then the list's selected name into a setting; false when nothing is selected.
template <size_t N>
bool take_selected_name(const Window& w, int list_slot, char (&setting)[N]) {
  play_click();
  const char* name = selected_item_text(slot_window(w, list_slot));
  // N comes from the array itself, so a longer name is cut to fit and still terminated. With no
  // selection the setting keeps its old value.
  if (name) std::snprintf(setting, N, "%s", name);
  return name != nullptr;
}

void change_sky_box(const Window& w) {
  SceneProxie& shared = *g_scene_proxie;
  if (!take_selected_name(w, SLOT_SKY_LIST, shared.skybox)) return;
  // On the start screen or without a scene only the name is stored; loading waits, because the
  // light settings go to the scene's sun.
  if (g_d3d_app->start_screen || !g_scene) return;
  shared.load_skybox();
  shared.load_light_config(g_scene->sun);
}

void change_floor(const Window& w) {
  SceneProxie& shared = *g_scene_proxie;
  // The selection has to be taken on the left of the &&, so that the click sounds and the name is
  // stored even on the start screen, where only the loading is skipped.
  if (take_selected_name(w, SLOT_FLOOR_LIST, shared.floor_texture) && !g_d3d_app->start_screen)
    shared.load_floor_texture();
}

void change_scheme(const Window& w) {
  play_click();
  int scheme = slot_window(w, SLOT_SCHEME_LIST).list_selected_index();
  if (scheme < 0) return;
  g_d3d_app->color_scheme = scheme;
  // Posted rather than carried out here, because this handler is still working inside one of the
  // GUI's own windows.
  post_gui_command(GUI_CMD_REBUILD_GUI);
}

void switch_music(const Window& w) {
  // A ticked box is not enough: without working sound the setting is stored as off and nothing is
  // played.
  bool on = slot_control(w, SLOT_MUSIC).state && sound_available();
  if (g_sound) g_sound->music_on = on;
  if (on) g_scene_proxie->play_random_music();
  else if (sound_available()) g_sound->music().stop();
}

void switch_speech(const Window& w) {
  bool on = slot_control(w, SLOT_SPEECH).state && speech_available();
  if (g_speech) g_speech->speech_on = on;
  // Without a speech object there is nothing to say or stop, so both calls below may use the
  // pointer.
  if (!g_speech) return;
  if (on) g_speech->say("Use Speech");
  else g_speech->stop();
}

// Buttons, tabs and the two sound boxes each return once handled. They must be tested before the
// final loop, which takes any other click as a possible change of a rendering switch.
void on_click(Window& w) {
  Control* control = clicked_control(w);
  if (!control) return;
  if (control == &slot_control(w, SLOT_SKY_CHANGE)) return change_sky_box(w);
  if (control == &slot_control(w, SLOT_FLOOR_CHANGE)) return change_floor(w);
  if (control == &slot_control(w, SLOT_SCHEME_CHANGE)) return change_scheme(w);
  if (follow_settings_tab(w)) return;
  if (control == &slot_control(w, SLOT_MUSIC)) return switch_music(w);
  if (control == &slot_control(w, SLOT_SPEECH)) return switch_speech(w);
  // All the flags are copied without asking which box was clicked; the boxes that did not change
  // just write back the value they already show.
  for (const RenderSwitch& s : kSwitches) g_d3d_app->*s.flag = slot_control(w, s.slot).state;
}

// Previews change nothing until "Press to change". A floor named after the sky box shows the
// sky box's own ground face.
void on_select(const Window& w) {
  Window* child = selecting_child(w);
  const char* name = child ? selected_item_text(*child) : nullptr;
  if (!name) return;
  if (child == &slot_window(w, SLOT_SKY_LIST)) {
    load_picture(slot_control(w, SLOT_SKY_PICTURE), "graphics\\%s\\posz.jpg", name);
  } else if (child == &slot_window(w, SLOT_FLOOR_LIST)) {
    // The picture comes from the sky box now in the settings, not from one merely highlighted in
    // the other list.
    if (std::strstr(name, "sky_box"))
      load_picture(slot_control(w, SLOT_FLOOR_PICTURE), "graphics\\%s\\negy.jpg",
                   g_scene_proxie->skybox);
    else load_picture(slot_control(w, SLOT_FLOOR_PICTURE), "graphics\\%s", name);
  }
}

// Birds beyond the new number are marked for removal, the first ones found that are not marked
// already (two moves within one step must not count the same bird twice).
void remove_birds(int count) {
  SceneObject* objects = g_scene ? g_scene->objects : nullptr;
  // A missing object list or a count of zero ends the loop at once, so change_birds may call this
  // even when the number stayed the same.
  for (int i = 0; objects && count > 0 && i < objects->child_count; ++i) {
    SceneObject* child = objects->children[i];
    if (child->type_code != OBJ_ANIMAL || child->remove_me) continue;
    // Only a mark is set; the object stays in the list, so the indexes do not shift during the
    // loop.
    child->remove_me = true;
    --count;
  }
}

void change_birds(const Window& w, float position) {
  SceneProxie& shared = *g_scene_proxie;
  // Read before the setting is overwritten, as the scene is adjusted by the difference: going from
  // 8 to 12 adds 4 birds.
  int before = shared.num_birds;
  // Fractions are dropped and the result is held to the allowed range: position 87 gives 8 birds,
  // and 250 or more gives 25.
  int now = std::clamp(static_cast<int>(position * 0.1f), 0, kMaxBirds);
  shared.num_birds = now;
  show_birds(w);
  // The new number is already stored and shown by now. Without a running scene there are just no
  // birds to add or mark.
  if (g_d3d_app->start_screen || !g_scene || !g_scene->objects) return;
  if (now > before) g_scene->add_birds(now - before);
  else remove_birds(before - now);
}

void on_slider(const Window& w) {
  Window* child = selecting_child(w);
  if (!child) return;
  float position = slider_position(*child);
  if (child == &slot_window(w, SLOT_BIRDS_SLIDER)) {
    change_birds(w, position);
  } else if (child == &slot_window(w, SLOT_TRANSPARENCY_SLIDER)) {
    if (g_painter) g_painter->gui_transparency = std::clamp(position, 0.0f, 255.0f);
  } else if (child == &slot_window(w, SLOT_FRAME_SLIDER)) {
    // Cut to whole milliseconds and capped: position 130 gives 26 ms, and 250 or more gives 50.
    // Zero is allowed, and show_frame_rate copes with it.
    g_d3d_app->sleep_time = static_cast<int>(std::min<float>(kMaxSleepMs, position * 0.2f));
    show_frame_rate(w);
  } else if (child == &slot_window(w, SLOT_STEP_SLIDER) && g_physics) {
    // Position 25 gives 0.005 s. Below 5 the product would fall under a millisecond, so the
    // minimum takes over.
    g_physics->time_step = std::max(kMinTimeStep, position * 0.0002f);
    show_time_step(w);
  }
}

// The time step is the one setting read again when the dialog is reopened; the other controls keep
// what they showed. Slider and label are set together so that they agree.
void refresh_time_step(const Window& w) {
  slot_window(w, SLOT_STEP_SLIDER).slider_set(time_step() * 5000.0f);
  show_time_step(w);
}

}  // namespace

int screen_graphic_options(Window* window, int message) {
  Window& w = *window;
  switch (message) {
    case GM_CREATE: build(w); break;
    case GM_CLICK: on_click(w); break;
    case GM_REOPEN: refresh_time_step(w); break;
    case GM_CHILD_SELECT: on_select(w); break;
    case GM_CHILD_CHANGE: on_slider(w); break;
    default: break;
  }
  return 0;
}
