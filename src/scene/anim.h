#pragma once
// A model whose parts move by the key frames of its .x file: birds and the animated parts of
// robots. The file becomes a frame tree (sframe.h); posing at a time rewrites the animated
// frames' matrices. Its own update plays the animation at anim_rate ticks a second while
// animating is set; robots drive the time themselves. Picking meets two crossed rectangles
// through the model's box.

#include "platform/result_codes.h"
#include "scene/scene_object.h"
#include "scene/sframe.h"

#include <memory>

constexpr int kModelFolderChars = 128;

class Anim : public SceneObject {
 public:
  Anim();
  ~Anim() override;

  // Loads a model (a data name such as "parts\anim_radar.x"); the object is named by the path.
  // RESULT_OK, E_INVALIDARG_RESULT for a null path, E_FAIL_RESULT for a missing file or a path
  // shorter than two characters, or the code of what failed in the file (logged). A failed load
  // keeps the model loaded before.
  Result load(const char* path);
  // Poses the model at t (key ticks) unless t is within min_time_step of the last posing.
  void set_time(float t);
  // The frames posed at t without combining them; false when t is within min_time_step of the
  // last posing and nothing changed.
  bool pose_frames(float t);
  // Brings the frames up to the model: posed at anim_time when its own update moved that on,
  // then combined with the world matrix. Updates and moves only mark the frames; drawing and the
  // model's box call this first, so a step that is not drawn (several a frame, or headless)
  // neither poses nor combines.
  void prepare_frames();

  void release() override;
  // The base visit, then the frames through the device's shader mode beyond min_draw_distance.
  void render() override;
  void update_world_matrix() override;
  // The planar shadow of every frame into the stencil buffer; the children cast none.
  void render_shadow() override;
  // While visible: plays on when animating and poses; in edit mode the box follows the pose.
  void update() override;
  bool ray_pick(const Vector3& direction, const Vector3& origin, SceneObject*& result,
                float& distance) override;

  char model_folder[kModelFolderChars] = {};
  bool animating = false;
  float anim_time = 0.0f;
  float anim_rate = 30.0f;  // ticks per second
  float min_draw_distance = 0.0f;
  float posed_time = 0.0f;
  float anim_length = 0.0f;  // the largest key time of any load
  float min_time_step = 0.01f;
  // The loaded model; null until a load succeeds. A new load replaces it.
  std::unique_ptr<DrawElement> element;

 private:
  // The box of the posed frames in world axes about the world position; an empty box (at the
  // position) for a model without meshes.
  void compute_model_bounds();
  void draw_frames(const Matrix* extra);
  bool frames_combined_ = false;
  bool pose_pending_ = false;  // the own update moved anim_time on since the last posing
};

Result create_anim(SceneObject* parent, Anim** out);
