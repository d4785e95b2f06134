/*
 * Supplies the ground projection and the device states around a shadow draw: begin, draw the
 * squashed geometry, end. The end call sets fixed values and does not restore what was set before
 * begin.
 */
#include "scene/planar_shadow.h"

#include "scene/plane_matrices.h"
#include "scene/scene_proxie.h"
#include "scene/shared_state.h"

// The light's w of 0 makes it directional, pointing toward the sun.
Matrix ground_shadow_matrix() {
  const SceneProxie& shared = scene_shared_state();
  const float* d = shared.light_direction;
  // With light direction (0, −1, 0) and a y offset of 5, the point (2, 3, 4) lands on (2, −5, 4).
  return matrix_shadow({-d[0], -d[1], -d[2], 0.0f}, {0.0f, 1.0f, 0.0f, shared.origin_offset[1]});
}

void begin_stencil_shadow(RenderDevice& device) {
  // With no depth test no pixel can fail on depth, so the stencil pass operation counts each one.
  device.set_render_state(RS_ZENABLE, 0);
  device.set_render_state(RS_STENCILENABLE, 1);
  device.set_render_state(RS_COLORWRITEENABLE, 0);
  device.set_render_state(RS_STENCILFUNC, CMP_ALWAYS);
  device.set_render_state(RS_STENCILPASS, STENCILOP_INCR);
  device.set_render_state(RS_STENCILREF, 1);
  device.set_render_state(RS_STENCILMASK, 0xFFFFFFFFu);
  device.set_render_state(RS_STENCILWRITEMASK, 0xFFFFFFFFu);
}

void end_stencil_shadow(RenderDevice& device) {
  device.set_render_state(RS_ZENABLE, 1);
  device.set_render_state(RS_STENCILENABLE, 0);
  device.set_render_state(RS_COLORWRITEENABLE,
                          COLORWRITE_RED | COLORWRITE_GREEN | COLORWRITE_BLUE | COLORWRITE_ALPHA);
}
