// Sparks and smoke trails for robots: explosions, rocket exhausts and laser sparks.

#include "render/d3d_app.h"
#include "scene/object_factories.h"
#include "scene/scene_proxie.h"
#include "scene/smoke.h"
#include "scene/sprinkle.h"

// The trail hangs under parent, or under objects when parent is null. Null comes back when neither
// exists or creation fails, so the result needs a check before use.
Smoke* SceneProxie::spawn_smoke(float x, float y, float z, SceneObject* parent, float size) {
  SceneObject* under = parent ? parent : objects;
  if (!under) return nullptr;
  Smoke* smoke = nullptr;
  if (create_object(under, &smoke) != RESULT_OK || !smoke) {
    app_log("scene_proxie: could not create a smoke trail");
    return nullptr;
  }
  smoke->set_position(x, y, z);
  smoke->set_colour(255.0f, 255.0f, 255.0f);
  smoke->count = 64;
  smoke->fade_rate = 0.25f;
  smoke->size = size;
  smoke->growth = size;
  smoke->drift.y = 5.0f;
  smoke->pickable = false;
  smoke->init("graphics\\smoke.dds");
  // Set last, so the early returns above never assign it.
  current_object = smoke;
  return smoke;
}

// Falls back to objects as spawn_smoke does, but gives up without a log line, and having no return
// value, tells the caller nothing.
void SceneProxie::spawn_explosion(float x, float y, float z, SceneObject* parent, float size,
                                  float point_scale) {
  Sprinkle* sparks = nullptr;
  if (!parent) parent = objects;
  if (!parent || create_sprinkle(parent, &sparks) != RESULT_OK || !sparks) return;
  sparks->set_position(x, y, z);
  sparks->count = 255;
  sparks->spread = size;
  // A point_scale of 2 gives 0.12 here.
  sparks->point_scale = point_scale * 0.06f;
  // Without a device the burst still runs its course and removes itself.
  sparks->init("graphics\\smoke.dds");
  sparks->burst();
  current_object = sparks;
}
