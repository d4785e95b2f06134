/*
 * Draws one node into a picture control and, paced by the scene's clock, steps the angle for the
 * next draw. Each draw leaves shader_mode at SHADER_FIXED, whatever it was before.
 */
#include "screens/preview_turntable.h"

#include "gui/window.h"
#include "render/d3d_app.h"
#include "scene/camera.h"
#include "scene/scene_proxie.h"

namespace {

constexpr float kTurnStep = 0.1f;
constexpr int kTurnMs = 100;

}  // namespace

void PreviewTurntable::render(Control& picture) {
  if (!g_scene_proxie || !g_d3d_app) return;
  // Lit without the shadow map while the picture is drawn.
  g_d3d_app->shader_mode = SHADER_LIT;
  g_scene_proxie->render_object_thumbnail(&node_, angle_, picture.image);
  g_d3d_app->shader_mode = SHADER_FIXED;
}

void PreviewTurntable::frame(Control& picture, bool active) {
  if (!active || !g_scene_proxie || g_scene_proxie->now_ms <= next_turn_ms_) return;
  render(picture);
  angle_ += kTurnStep;
  // One subtraction is enough, since a step is far smaller than a full turn.
  if (angle_ > kTwoPi) angle_ -= kTwoPi;
  next_turn_ms_ = g_scene_proxie->now_ms + kTurnMs;
}
