// The world's surroundings: the six pictures of the sky box, the floor picture that stands in
// for the ground when the sky box is not complete, and the sun's colour and direction from the
// sky box's light file.

#include "platform/paths.h"
#include "platform/text_file_lines.h"
#include "render/d3d_app.h"
#include "scene/light.h"
#include "scene/scene_proxie.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr int kLightLineChars = 120;

bool data_file_exists(const std::string& name) {
  std::filesystem::path real;
  // The name check comes first, so a refused name is never resolved to a path.
  if (!is_safe_data_name(name) || !resolve_data_path(name, real)) return false;
  std::error_code ec;
  return std::filesystem::is_regular_file(real, ec);
}

void release_face(DeviceTexture*& face) {
  if (face && g_d3d_app) g_d3d_app->release_texture(face);
  // The slot is cleared even without an app, so a later load or draw does not find an old pointer.
  face = nullptr;
}

// What light.cfg gives, with its defaults when the file exists.
struct SunSettings {
  float red = 1.0f, green = 1.0f, blue = 1.0f;
  float alfa = 0.5f;  // pitch, radians
  float beta = 1.5f;  // yaw, radians
};

// A key is found anywhere in the line and its value read right after it.
void read_key(const char* line, const char* key, float& value) {
  const char* at = std::strstr(line, key);
  if (!at) return;
  // A key without a readable number leaves the value as it was. Several keys may share a line,
  // since each is searched for on its own.
  float read = 0.0f;
  if (std::sscanf(at + std::strlen(key), " %f", &read) == 1) value = read;
}

bool read_sun_settings(const char* skybox, SunSettings& out) {
  char path[96];
  std::snprintf(path, sizeof path, "graphics\\%s\\light.cfg", skybox);
  TextFileLines lines;
  if (!lines.open(path)) return false;
  char line[kLightLineChars + 1];
  bool overlong = false;
  while (lines.next(line, sizeof line, overlong)) {
    // The whole line is skipped wherever the slashes stand, even behind a key.
    if (std::strstr(line, "//")) continue;
    read_key(line, "[red]", out.red);
    read_key(line, "[green]", out.green);
    read_key(line, "[blue]", out.blue);
    read_key(line, "[alfa]", out.alfa);
    read_key(line, "[beta]", out.beta);
  }
  return true;
}

uint8_t colour_byte(float v) {
  float scaled = v * 255.0f;
  // Written as a negation so that NaN also gives 0; the cast below then sees only values between 0
  // and 255. 0.5 gives 127.5, cut to 127.
  if (!(scaled > 0.0f)) return 0;
  return scaled >= 255.0f ? 255 : static_cast<uint8_t>(scaled);
}

}  // namespace

void SceneProxie::load_skybox() {
  static const char* const kFaces[6] = {"posx", "negx", "posy", "negy", "posz", "negz"};
  // All slots are emptied first, so a picture the new sky box lacks stays null instead of showing
  // the old one.
  for (DeviceTexture*& face : sky_faces) release_face(face);
  bool complete = true;
  for (int i = 0; i < 6; ++i) {
    char path[96];
    std::snprintf(path, sizeof path, "graphics\\%s\\%s.jpg", skybox, kFaces[i]);
    if (data_file_exists(path) && g_d3d_app) {
      g_d3d_app->load_texture(path, &sky_faces[i], TEXTURE_OPAQUE, true);
    } else {
      complete = false;
    }
  }
  // The flag must be set before load_floor_texture(), which reads it to decide whether the floor
  // picture is needed.
  if (g_d3d_app) g_d3d_app->sky_box_complete = complete ? 1 : 0;
  load_floor_texture();
}

void SceneProxie::load_floor_texture() {
  if (!g_d3d_app || g_d3d_app->sky_box_complete) return;
  // The floor picture shares this slot with a sky face, which an incomplete box may just have
  // loaded.
  release_face(sky_faces[kGroundFace]);
  char path[96];
  std::snprintf(path, sizeof path, "graphics\\%s", floor_texture);
  g_d3d_app->load_texture(path, &sky_faces[kGroundFace], TEXTURE_OPAQUE, true);
}

void SceneProxie::load_light_config(Light* sun) {
  SunSettings settings;
  bool found = read_sun_settings(skybox, settings);
  // A missing file turns the yaw to -2.0, unlike the 1.5 that stands when the file exists but
  // lacks [beta].
  if (!found) settings = SunSettings{1.0f, 1.0f, 1.0f, 0.5f, -2.0f};
  // Without a sun, light_direction and sun_color also keep their former values.
  if (!sun) return;
  sun->set_rotation_ypr(settings.beta, settings.alfa, 0.0f);
  sun->set_diffuse(settings.red, settings.green, settings.blue);
  sun->set_ambient(settings.red, settings.green, settings.blue);
  sun->set_range(far_plane);
  // Taken after the rotation is set, so that the direction follows the new angles.
  Vector3 forward = matrix_row(sun->world, 2);
  light_direction[0] = forward.x;
  light_direction[1] = forward.y;
  light_direction[2] = forward.z;
  // Packed as alpha, red, green, blue from the top byte down: 1.0, 0.5, 0.0 gives 0xFFFF7F00.
  sun_color = found ? 0xFF000000u | static_cast<uint32_t>(colour_byte(settings.red)) << 16 |
                          static_cast<uint32_t>(colour_byte(settings.green)) << 8 |
                          colour_byte(settings.blue)
                    : 0xFFFFFFFFu;
}
