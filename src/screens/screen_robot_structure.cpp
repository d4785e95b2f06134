// The robot structure panel: a live block diagram of the selected robot under a header with its
// name, mass and speed: its components, then its motors, sounds, lights and sensors, each box
// with its value and coloured by its state. The body can be dragged to pan the diagram.

#include "screens/screen_helpers.h"
#include "screens/screens.h"

#include "platform/render_device.h"
#include "render/d3d_app.h"
#include "render/gui_painter.h"
#include "robot/component.h"
#include "robot/robot.h"
#include "scene/scene_proxie.h"
#include "scene/vector_math.h"

#include <cmath>
#include <cstdio>

// Draws a robot as rows of labelled boxes. On GM_DRAW, draw sets the text colour and clips to the
// body, then draw_robot_structure moves a DiagramCursor through header, components and tables.
// Fills go to the painter as each box is added, while lines and text gather in two batches, so a
// diagram has to start with line_batch_begin and end with line_batch_flush. The vertex array and
// the text colour are shared by all diagrams.
StructureVertex g_structure_vertices[kStructureVertices] = {};
int g_structure_vertex_count = 0;

namespace {

// ARGB with an alpha of about one half. White, green, pink and cyan tell the kinds apart as in
// draw_legend; yellow replaces them while a motor, sound, light or sensor is active.
constexpr uint32_t kWhite = 0x80FFFFFFu;
constexpr uint32_t kGreen = 0x8000FF00u;
constexpr uint32_t kYellow = 0x80FFFF00u;
constexpr uint32_t kPink = 0x80FF80FFu;
constexpr uint32_t kCyan = 0x8000FFFFu;
constexpr float kBoxWidth = 0.3f, kBoxHeight = 0.1f, kBoxStep = 0.35f, kRowStep = 0.2f;
constexpr uint32_t kLineFvf = FVF_XYZ | FVF_DIFFUSE;

enum StructureSlot { SLOT_BODY = 0 };

uint32_t g_text_colour = 0xFF000000u;  // T: the body's text colour, opaque

// --- the line batch: all lines of a diagram in one draw, all its text in one font batch ---

void line_batch_begin() {
  if (g_painter) g_painter->begin_text_batch(FONT_SMALL);
  g_structure_vertex_count = 0;
}

void line_batch_add(float x, float y, uint32_t colour) {
  // Vertices beyond the array are dropped, so a diagram that is too large loses its last lines but
  // keeps its fills and text.
  if (g_structure_vertex_count >= kStructureVertices) return;
  g_structure_vertices[g_structure_vertex_count++] = {x, y, 0.0f, colour};
}

void line_batch_flush() {
  if (g_painter) g_painter->flush_text_batch(FONT_SMALL);
  RenderDevice* device = g_d3d_app ? g_d3d_app->device : nullptr;
  int segments = g_structure_vertex_count / 2;
  if (!device || segments == 0) return;
  // A texture left from an earlier draw could otherwise tint the lines.
  device->set_texture(0, nullptr);
  device->set_fvf(kLineFvf);
  device->draw_primitive_up(PT_LINELIST, segments, g_structure_vertices, sizeof(StructureVertex));
}

void segment(float x1, float y1, float x2, float y2) {
  line_batch_add(x1, y1, g_text_colour);
  line_batch_add(x2, y2, g_text_colour);
}

void text_at(float x, float y, const char* text) {
  if (g_painter) g_painter->batch_text_at(x, y, text, g_text_colour, 1, 1, FONT_SMALL);
}

// A box filled with its colour and outlined in T, its text at its lower left.
void box(float x1, float y1, float x2, float y2, uint32_t colour, const char* text) {
  if (g_painter) g_painter->fill_rect(x1, y1, x2, y2, colour);
  segment(x1, y1, x2, y1);
  segment(x2, y1, x2, y2);
  segment(x2, y2, x1, y2);
  segment(x1, y2, x1, y1);
  if (text) text_at(x1 + 0.01f, y1 + 0.01f, text);
}

// Where the next box of the diagram goes: rows from the top, wrapped at the body's width, the
// bus at x0 + 0.1 joining them.
struct DiagramCursor {
  // x is the left edge of the next box, row the lower edge of the current row's boxes; row falls
  // as the diagram grows downward.
  float x0, width, bus, x, row;
};

// The next box's place: a wrap to a new row when it would pass the width, and the connector
// from the box before it.
void place_box(DiagramCursor& at) {
  // With x0 = 0 and width = 1.2, boxes start at 0, 0.35 and 0.7; a fourth would end at 1.35 and so
  // opens a new row. It wraps at most once per box, so a body narrower than a box still gets one
  // box in each row.
  if (at.x + kBoxWidth > at.x0 + at.width) {
    at.x = at.x0;
    at.row -= kRowStep;
    segment(at.bus, at.row + 0.2f, at.bus, at.row + 0.1f);
  }
  if (at.x > at.x0) {
    // The previous box starts 0.35 further left, so x - 0.25 lies 0.1 inside it; for the second
    // box of a row that is the bus. The line runs 0.05 above the boxes and then drops onto this
    // one.
    segment(at.x - 0.25f, at.row + 0.15f, at.x + 0.1f, at.row + 0.15f);
    segment(at.x + 0.1f, at.row + 0.15f, at.x + 0.1f, at.row + 0.1f);
  }
}

void add_box(DiagramCursor& at, uint32_t colour, const char* text) {
  place_box(at);
  box(at.x, at.row, at.x + kBoxWidth, at.row + kBoxHeight, colour, text);
  at.x += kBoxStep;
}

void start_group(DiagramCursor& at) {
  at.x = at.x0;
  at.row -= kRowStep;
  // This line starts 0.05 below the row above, so groups stand apart, while the line of a wrapped
  // row reaches up to the boxes before it.
  segment(at.bus, at.row + 0.15f, at.bus, at.row + 0.1f);
}

void add_value_box(DiagramCursor& at, uint32_t colour, const char* name, float value) {
  char text[kControlTextBytes];
  std::snprintf(text, sizeof text, "%s = %4.2f", name, value);
  add_box(at, colour, text);
}

// A position sensor: a box twice as high with the part's world position.
void add_position_box(DiagramCursor& at, const Robot& robot, int row) {
  place_box(at);
  box(at.x, at.row - 0.1f, at.x + kBoxWidth, at.row + kBoxHeight, kCyan, robot.outputs.name[row]);
  if (const SceneObject* part = robot.outputs.part[row]) {
    const float* offset = g_scene_proxie->origin_offset;
    Vector3 at_world = part->world_position();
    const float p[3] = {at_world.x, at_world.y, at_world.z};
    const char* axes[3] = {"x", "y", "z"};
    for (int k = 0; k < 3; ++k) {
      char text[kControlTextBytes];
      std::snprintf(text, sizeof text, "%s = %4.2f", axes[k], p[k] + offset[k]);
      text_at(at.x + 0.12f, at.row + 0.03f - 0.06f * k, text);
    }
  }
  at.x += kBoxStep;
}

// Yellow means that the sensor reports something: a distance below kNoHitDistance or, for other
// kinds, a value that is not zero. A direction stays cyan whatever its value.
uint32_t output_colour(const Robot& robot, int row) {
  float value = robot.outputs.value[row];
  switch (robot.outputs.kind[row]) {
    case OUTPUT_DISTANCE: return value >= kNoHitDistance ? kCyan : kYellow;
    case OUTPUT_DIRECTION: return kCyan;
    default: return value != 0.0f ? kYellow : kCyan;
  }
}

void add_header(const Robot& robot, float x0, float y0, float bus) {
  // The displacement is taken as the way covered in one step: 0.02 in a step of 0.01 gives 2.00. A
  // step of zero gives a speed of 0 instead of a division by zero.
  float speed = g_scene_proxie->step_dt > 0.0f
                    ? vec3_length(robot.displacement) / g_scene_proxie->step_dt
                    : 0.0f;
  char text[kControlTextBytes * 2];
  std::snprintf(text, sizeof text, "%s\nmass = %4.2f   speed = %4.2f", robot.file_name,
                robot.total_mass, speed);
  box(x0, y0 - 0.075f, x0 + 0.5f, y0 + 0.075f, kWhite, nullptr);
  // Both lines inside the box: the first a line above the lower left corner.
  text_at(x0 + 0.01f, y0 + 0.01f, text);
  segment(bus, y0 - 0.075f, bus, y0 - 0.175f);
}

void add_components(DiagramCursor& at, const Robot& robot) {
  char text[kControlTextBytes];
  for (int i = 0; i < robot.component_count; ++i) {
    std::snprintf(text, sizeof text, "%d. %s", i + 1, robot.components[i]->name);
    add_box(at, kWhite, text);
  }
}

// Inputs, sounds and lights get a box only where first_of_variable is set; outputs get one for
// each row. Mind the names: the robot's inputs are the legend's Motors, its sounds and lights the
// legend's Outputs, and its outputs the legend's Sensors.
void add_tables(DiagramCursor& at, const Robot& robot) {
  if (robot.input_count > 0) start_group(at);
  for (int i = 0; i < robot.input_count; ++i) {
    if (!robot.inputs.first_of_variable[i]) continue;
    // A motor counts as moving while its two values differ by more than 0.001: 1.0 against 0.95 is
    // yellow, 1.0 against 0.9995 green.
    bool moving = std::fabs(robot.inputs.value[i] - robot.inputs.smoothed[i]) > 0.001f;
    add_value_box(at, moving ? kYellow : kGreen, robot.inputs.name[i], robot.inputs.value[i]);
  }
  if (robot.component_sound_count > 0) start_group(at);
  for (int i = 0; i < robot.component_sound_count; ++i)
    if (robot.sounds.first_of_variable[i])
      add_value_box(at, robot.sounds.value[i] != 0.0f ? kYellow : kPink, robot.sounds.name[i],
                    robot.sounds.value[i]);
  if (robot.light_count > 0) start_group(at);
  for (int i = 0; i < robot.light_count; ++i)
    if (robot.lights.first_of_variable[i])
      add_value_box(at, robot.lights.value[i] != 0.0f ? kYellow : kPink, robot.lights.name[i],
                    robot.lights.value[i]);
  if (robot.output_count > 0) start_group(at);
  for (int i = 0; i < robot.output_count; ++i) {
    if (robot.outputs.kind[i] == OUTPUT_POSITION) add_position_box(at, robot, i);
    else add_value_box(at, output_colour(robot, i), robot.outputs.name[i], robot.outputs.value[i]);
  }
}

// x2 and y2 are the upper right corner of the window's frame, from which the entries hang down
// 0.08 apart. The caller must have checked g_painter.
void draw_legend(float x2, float y2) {
  struct Entry {
    const char* label;
    uint32_t colour;
    float top;
  };
  const Entry entries[] = {{"Robot", kWhite, 0.2f},
                           {"Motors", kGreen, 0.28f},
                           {"Outputs", kPink, 0.36f},
                           {"Sensors", kCyan, 0.44f}};
  GuiPainter& p = *g_painter;
  for (const Entry& e : entries) {
    float y_top = y2 - e.top, y_low = y_top - 0.05f;
    p.fill_rect(x2 - 0.15f, y_low, x2 - 0.05f, y_top, e.colour);
    p.frame_rect(x2 - 0.15f, y_low, x2 - 0.05f, y_top, g_text_colour);
    p.draw_text_font(x2 - 0.3f, y_low, x2 - 0.15f, y_top, e.label, g_text_colour, 1, 1, FONT_SMALL,
                     TEXT_CENTRE);
  }
}

void draw(Window& w) {
  Control* body = w.slots[SLOT_BODY].control;
  const Robot* robot = selected_robot();
  if (!g_painter || !body) return;
  if (!robot) {
    w.set_title("No Robot - DoubleClick robot to select it");
    return;
  }
  const int* t = body->text_colour;
  // Packs opaque ARGB: 255, 128, 0 becomes 0xFFFF8000.
  g_text_colour = 0xFF000000u | (t[0] & 255) << 16 | (t[1] & 255) << 8 | (t[2] & 255);
  char title[kRobotFileNameChars + 40];  // set_title cuts it to the control's size
  std::snprintf(title, sizeof title, "Structure - %s", robot->file_name);
  w.set_title(title);
  draw_legend(w.frame_rect[2], w.frame_rect[3]);
  // Set only after the early returns, so none of them leaves a clip behind; the clear at the end
  // keeps later drawing from being cut to this body. The legend is drawn before it and does not
  // move with a drag.
  g_painter->set_clip_rect(body->x1, body->y1, body->x2, body->y2);
  if (g_d3d_app && g_d3d_app->device)
    g_d3d_app->device->set_transform(TS_WORLD, &w.world_matrix.m[0][0]);
  g_painter->update_font_scale();
  // The offsets carry the drag. The wrap limit moves along with x0, so panning shifts the diagram
  // without changing where its rows break.
  draw_robot_structure(*robot, body->offset_x, body->offset_y, body->x2 - body->x1);
  g_painter->clear_clip_rect();
}

void build(Window& w) {
  w.clear();
  w.visible = 1;
  w.has_maximise = 1;
  w.wants_draw = 1;
  float W = gui_half_width(), H = gui_half_height();
  float half_h = (w.maximised ? 0.6f : 0.4f) * H;
  PanelRect r = build_panel_frame(w, 0.398f * W, half_h, 0.6f * W - 0.002f - 0.398f * W, H);
  w.set_title("Robot Structure");
  Control* body = w.first_control(CTRL_BODY);
  w.slots[SLOT_BODY].control = body;
  if (!body) return;
  body->draggable = 1;
  // The header's starting place. Only GM_CREATE comes through here, so reopening the panel does
  // not reset the pan.
  body->offset_x = r.x1 + 0.1f;
  body->offset_y = r.y2 - 0.25f;
}

}  // namespace

// Lines and text take g_text_colour as the last draw left it, opaque black before the first. A
// robot without components gets no diagram, not even the header.
void draw_robot_structure(const Robot& robot, float x0, float y0, float width) {
  if (robot.component_count == 0) return;
  line_batch_begin();
  DiagramCursor at = {x0, width, x0 + 0.1f, x0, y0 - 0.275f};
  add_header(robot, x0, y0, at.bus);
  add_components(at, robot);
  add_tables(at, robot);
  line_batch_flush();
}

int screen_robot_structure(Window* window, int message) {
  Window& w = *window;
  switch (message) {
    case GM_CREATE: build(w); break;
    case GM_DRAW: draw(w); break;
    default: break;
  }
  return 0;
}
