#include "scene/shared_state.h"

#include "render/d3d_app.h"
#include "scene/scene_proxie.h"

SceneProxie& scene_shared_state() {
  if (g_scene_proxie) return *g_scene_proxie;
  static SceneProxie stand_in;
  return stand_in;
}

bool scene_culling_off() { return g_d3d_app && g_d3d_app->culling_off; }
