// The texture services of D3DApp: the shared table of named textures, the uncached and cube
// loaders, blank and render-target textures, render-to-surface objects and bump maps.

#include "render/d3d_app.h"

#include "platform/image.h"
#include "platform/paths.h"
#include "platform/pixel_format.h"
#include "platform/render_device.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

// Turns picture files or bytes in memory into device textures, and keeps a table so that several
// users can share one texture. The loaders decode into an Image of 32-bit ARGB planes, change its
// pixels as the kind asks, and pass it to make_texture, which fills the mip levels. The table is a
// set of parallel arrays indexed by slot: pointer, kind, name and reference count. Cached loads
// add a reference and release_texture drops one. Textures outside the table belong to their holder
// alone, and release_texture deletes them at once.
static const char* kSource = "d3d_app";

namespace {

// Opaque black becomes transparent black, as the loader's colour key does.
void colour_key(Image& image) {
  // Covers the planes of all faces and levels. Only the exact value matches, so 0xFF000001 stays
  // opaque.
  for (auto& plane : image.planes)
    for (uint32_t& p : plane)
      if (p == 0xFF000000u) p = 0;
}

bool read_image(const char* path, Image& image) {
  std::filesystem::path real;
  if (!resolve_data_path(path, real)) return false;
  return load_image_file(real, image);
}

// Copies face 0 of image into a new texture of format, with levels mip levels (0: the full
// chain); levels the file does not carry are made by averaging.
DeviceTexture* make_texture(RenderDevice& device, const Image& image, PixelFormat format,
                            int levels, Result& result) {
  // The caller owns the returned texture. On null, result carries the device's code for the caller
  // to report.
  DeviceTexture* texture = device.create_texture(image.width, image.height, levels, format,
                                                 TexturePool::managed, &result);
  if (!texture) return nullptr;
  int bytes = pixel_format_bytes(format);
  // A copy that holds the pixels of the level in hand, because a level missing from the file is
  // averaged from the one before it.
  std::vector<uint32_t> current = image.plane(0, 0);
  for (int level = 0; level < texture->levels(); ++level) {
    int w = texture->level_width(level), h = texture->level_height(level);
    if (level > 0) {
      // With 3 levels in the file and 8 in the texture, levels 0 to 2 come from the file, level 3
      // is averaged from level 2, and so on down.
      if (level < image.levels) {
        current = image.plane(0, level);
      } else {
        std::vector<uint32_t> next(static_cast<size_t>(w) * h);
        downsample_plane(current.data(), texture->level_width(level - 1),
                         texture->level_height(level - 1), next.data());
        current.swap(next);
      }
    }
    LockedRect rect;
    if (!texture->lock(level, rect)) break;
    auto* dst = static_cast<uint8_t*>(rect.bits);
    // Rows are stepped by pitch, which the device chooses and which may exceed w * bytes.
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        argb_to_texel(format, current[static_cast<size_t>(y) * w + x],
                      dst + y * rect.pitch + x * bytes);
    texture->unlock(level);
  }
  return texture;
}

}  // namespace

// Looks in the table first when cached, otherwise decodes the file, picks format and alpha by
// kind, and records the new texture in a free slot. *out is null after every failure.
bool D3DApp::load_texture(const char* path, DeviceTexture** out, int kind, bool cached) {
  if (!out) return false;
  *out = nullptr;
  if (!path || !device) return false;
  if (cached) {
    // The key is path and kind together, compared case-sensitively, so one file loaded as two
    // kinds takes two slots.
    for (int i = 0; i < kTextureSlots; ++i) {
      // Only occupied slots: a free slot's empty name must not match an empty path.
      if (textures[i] && texture_kinds[i] == kind && std::strcmp(texture_names[i], path) == 0) {
        *out = textures[i];
        // Each hit counts as one more user, who owes one release_texture call.
        ++texture_refs[i];
        return true;
      }
    }
  }
  Image image;
  if (!read_image(path, image)) return false;
  int chain = use_mipmaps ? 0 : 1;
  Result result = RESULT_OK;
  DeviceTexture* texture = nullptr;
  // A path containing .dds in lower case skips the kind's pixel changes and keeps the file's own
  // alpha, though the slot is still recorded under the given kind.
  if (std::strstr(path, ".dds")) {
    texture = make_texture(*device, image, FMT_A8R8G8B8, chain, result);
  } else if (kind == TEXTURE_WHITE_ALPHA || kind == TEXTURE_COLOUR_ALPHA) {
    colour_key(image);
    // Changing level 0 alone is enough, since these two kinds are created with a single level.
    for (uint32_t& p : image.plane(0, 0)) {
      uint32_t r = (p >> 16) & 255, g = (p >> 8) & 255, b = p & 255;
      // For 0xFF306090 the channels are 48, 96 and 144, sum 288. White alpha gives 288 / 3 = 96,
      // so 0x60FFFFFF; colour alpha gives 288 / 2 = 144, so 0x90306090. The cap matters for bright
      // pixels: 200 in each channel gives 300, which would not fit the alpha byte.
      if (kind == TEXTURE_WHITE_ALPHA) p = (((r + g + b) / 3) << 24) | 0x00FFFFFFu;
      else p = (std::min(255u, (r + g + b) / 2) << 24) | (p & 0x00FFFFFFu);
    }
    texture = make_texture(*device, image, FMT_A8R8G8B8, 1, result);
  } else if (kind == TEXTURE_COLOUR_KEY) {
    colour_key(image);
    // The format's single alpha bit is enough to tell keyed pixels from opaque ones.
    texture = make_texture(*device, image, FMT_A1R5G5B5, chain, result);
  } else {
    texture = make_texture(*device, image, FMT_R5G6B5, chain, result);
  }
  if (!texture) {
    // The error code stands in when the device returned null but left result at OK, so a missing
    // texture is not reported as a success.
    check_hr(result != RESULT_OK ? result : E_FAIL_RESULT, kSource, __LINE__);
    return false;
  }
  *out = texture;
  // A path too long for the name field is not cached, because its truncated copy could not match
  // later. Then, as when the table is full, the load still succeeds and the caller is the only
  // owner.
  if (cached && std::strlen(path) < kTextureNameSize) {
    for (int i = 0; i < kTextureSlots; ++i) {
      if (textures[i]) continue;
      textures[i] = texture;
      texture_kinds[i] = kind;
      std::snprintf(texture_names[i], kTextureNameSize, "%s", path);
      texture_refs[i] = 1;
      break;
    }
  }
  return true;
}

static bool data_file_exists(const std::string& name) {
  std::filesystem::path real;
  if (!is_safe_data_name(name) || !resolve_data_path(name, real)) return false;
  // The error_code overload returns false on a file system error instead of throwing.
  std::error_code ec;
  return std::filesystem::is_regular_file(real, ec);
}

// Derives the kind from marker characters in the name, finds the file or a substitute with another
// extension, and loads it. Returns the kind, or 0 on failure.
int D3DApp::load_texture_in(const char* folder, const char* name, DeviceTexture** out,
                            bool cached) {
  if (!out) return 0;
  *out = nullptr;
  if (!folder || !name) return 0;
  int kind = TEXTURE_OPAQUE;
  // Later tests override earlier ones, so a name with both _ and # becomes colour alpha. The
  // folder's characters are not looked at.
  if (std::strchr(name, '_')) kind = TEXTURE_COLOUR_KEY;
  if (std::strchr(name, '=')) kind = TEXTURE_WHITE_ALPHA;
  if (std::strchr(name, '#')) kind = TEXTURE_COLOUR_ALPHA;
  std::string path = std::string(folder) + "\\" + name;
  // Lower case lets spellings that differ only in case share a slot, and lets load_texture
  // recognise .dds. The cast is needed because tolower is undefined for negative char values.
  for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (!data_file_exists(path)) {
    size_t dot = path.find_last_of('.');
    size_t slash = path.find_last_of("\\/");
    // The dot must lie in the last path component: in a.b\stone it belongs to the folder, so there
    // is no extension to replace.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return 0;
    std::string stem = path.substr(0, dot);
    if (data_file_exists(stem + ".jpg")) path = stem + ".jpg";
    else if (data_file_exists(stem + ".dds")) path = stem + ".dds";
    else return 0;
  }
  if (!load_texture(path.c_str(), out, kind, cached)) return 0;
  return kind;
}

// Never touches the table and makes one level whatever use_mipmaps says; the caller owns the
// texture.
bool D3DApp::load_texture_plain(const char* path, DeviceTexture** out) {
  if (!out) return false;
  *out = nullptr;
  if (!path || !device) return false;
  Image image;
  if (!read_image(path, image)) return false;
  Result result = RESULT_OK;
  *out = make_texture(*device, image, std::strstr(path, ".dds") ? FMT_A8R8G8B8 : FMT_R5G6B5, 1,
                      result);
  if (!*out) check_hr(result != RESULT_OK ? result : E_FAIL_RESULT, kSource, __LINE__);
  return *out != nullptr;
}

bool D3DApp::load_texture_from_memory(const uint8_t* bytes, size_t size, const char* name,
                                      DeviceTexture** out, bool colour_keyed) {
  if (!out) return false;
  *out = nullptr;
  if (!bytes || !device) return false;
  Image image;
  if (!decode_image(bytes, size, name ? name : "resource", image)) return false;
  Result result = RESULT_OK;
  // Keyed pictures get one level; the others keep their alpha in 32 bits and follow use_mipmaps.
  if (colour_keyed) {
    colour_key(image);
    *out = make_texture(*device, image, FMT_A1R5G5B5, 1, result);
  } else {
    *out = make_texture(*device, image, FMT_A8R8G8B8, use_mipmaps ? 0 : 1, result);
  }
  if (!*out) check_hr(result != RESULT_OK ? result : E_FAIL_RESULT, kSource, __LINE__);
  return *out != nullptr;
}

bool D3DApp::load_cube_texture(const char* path, DeviceTexture** out) {
  if (!out) return false;
  *out = nullptr;
  if (!path || !device) return false;
  Image image;
  if (!read_image(path, image)) return false;
  // Cube faces have a single edge length, so width alone sizes the texture below.
  if (image.width != image.height) {
    log("Cube texture %s is not square", path);
    return false;
  }
  Result result = RESULT_OK;
  DeviceTexture* cube =
      device->create_cube_texture(image.width, use_mipmaps ? 0 : 1, FMT_A8R8G8B8, &result);
  if (!check_hr(cube ? RESULT_OK : (result != RESULT_OK ? result : E_FAIL_RESULT), kSource,
                __LINE__))
    return false;
  for (int face = 0; face < 6; ++face) {
    // A picture without six faces is repeated on all sides from its face 0.
    std::vector<uint32_t> current = image.plane(image.faces == 6 ? face : 0, 0);
    for (int level = 0; level < cube->levels(); ++level) {
      int w = cube->level_width(level);
      if (level > 0) {
        if (level < image.levels) {
          current = image.plane(image.faces == 6 ? face : 0, level);
        } else {
          std::vector<uint32_t> next(static_cast<size_t>(w) * w);
          downsample_plane(current.data(), cube->level_width(level - 1),
                           cube->level_width(level - 1), next.data());
          current.swap(next);
        }
      }
      LockedRect rect;
      if (!cube->lock(level, rect, face)) break;
      // The texture's format matches the ARGB pixels in memory, so whole rows are copied without
      // conversion.
      for (int y = 0; y < w; ++y)
        std::memcpy(static_cast<uint8_t*>(rect.bits) + y * rect.pitch,
                    current.data() + static_cast<size_t>(y) * w, static_cast<size_t>(w) * 4);
      cube->unlock(level, face);
    }
  }
  *out = cube;
  return true;
}

// Returns true when the texture is gone or there was none, false when other users still hold it.
// The holder is null afterwards in every case, so it cannot release twice.
bool D3DApp::release_texture(DeviceTexture*& holder) {
  if (!holder) return true;
  for (int i = 0; i < kTextureSlots; ++i) {
    if (textures[i] != holder) continue;
    // With two references the first release leaves 1 and returns false; the second reaches 0 and
    // deletes.
    if (--texture_refs[i] > 0) {
      holder = nullptr;
      return false;
    }
    delete textures[i];
    textures[i] = nullptr;
    texture_kinds[i] = 0;
    texture_refs[i] = 0;
    texture_names[i][0] = '\0';
    holder = nullptr;
    return true;
  }
  // Not found in the table, so this holder is the only owner.
  delete holder;
  holder = nullptr;
  return true;
}

// Ignores the reference counts: pointers to table textures held elsewhere are invalid afterwards
// and must not be released. Textures outside the table are untouched.
void D3DApp::release_all_textures() {
  for (int i = 0; i < kTextureSlots; ++i) {
    delete textures[i];
    textures[i] = nullptr;
    texture_kinds[i] = 0;
    texture_refs[i] = 0;
    texture_names[i][0] = '\0';
  }
}

bool D3DApp::create_texture(DeviceTexture** out, int width, int height, bool fill, uint32_t value) {
  if (!out) return false;
  *out = nullptr;
  if (!device) return false;
  Result result = RESULT_OK;
  DeviceTexture* texture =
      device->create_texture(width, height, 1, FMT_A8R8G8B8, TexturePool::managed, &result);
  if (!texture) {
    check_hr(result != RESULT_OK ? result : E_FAIL_RESULT, kSource, __LINE__);
    return false;
  }
  LockedRect rect;
  if (texture->lock(0, rect)) {
    for (int y = 0; y < height; ++y) {
      auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(rect.bits) + y * rect.pitch);
      // Without fill the texture starts as transparent black, and value is ignored.
      std::fill(row, row + width, fill ? value : 0u);
    }
    texture->unlock(0);
  }
  *out = texture;
  return true;
}

bool D3DApp::create_render_texture(DeviceTexture*& holder, int width, int height,
                                   PixelFormat format) {
  // An existing texture is kept without comparing size or format; to change either, release the
  // holder first.
  if (holder) return true;
  if (!device) return false;
  Result result = RESULT_OK;
  holder = device->create_texture(width, height, 1, format, TexturePool::render_target, &result);
  check_hr(holder ? RESULT_OK : (result != RESULT_OK ? result : E_FAIL_RESULT), kSource, __LINE__);
  return holder != nullptr;
}

bool D3DApp::create_render_to_surface(RenderToSurface*& holder, int width, int height,
                                      PixelFormat format) {
  // As with render textures, an existing object is kept whatever size is asked for.
  if (holder) return true;
  if (!device) return false;
  Result result = RESULT_OK;
  holder = device->create_render_to_surface(width, height, format, FMT_D16, &result);
  check_hr(holder ? RESULT_OK : (result != RESULT_OK ? result : E_FAIL_RESULT), kSource, __LINE__);
  return holder != nullptr;
}

// Makes a texture of signed slopes from a picture. With direct, the blue and red channels already
// hold the two slopes; otherwise blue is read as a height and differenced.
bool D3DApp::load_bump_map(const char* path, DeviceTexture** out, bool mipmaps, bool direct) {
  if (!out) return false;
  *out = nullptr;
  if (!path || !device) return false;
  Image image;
  if (!read_image(path, image)) return false;
  colour_key(image);
  Result result = RESULT_OK;
  // The picture at its levels, as the loader would give it.
  DeviceTexture* picture = make_texture(*device, image, FMT_A8R8G8B8, mipmaps ? 0 : 1, result);
  if (!picture) {
    check_hr(result != RESULT_OK ? result : E_FAIL_RESULT, kSource, __LINE__);
    return false;
  }
  DeviceTexture* bump =
      device->create_texture(picture->width(), picture->height(), picture->levels(), FMT_V8U8,
                             TexturePool::managed, &result);
  if (!bump) {
    check_hr(result != RESULT_OK ? result : E_FAIL_RESULT, kSource, __LINE__);
    delete picture;
    return false;
  }
  // Each level is computed from the picture's own level of that size, not by averaging finished
  // slopes.
  for (int level = 0; level < picture->levels(); ++level) {
    LockedRect src, dst;
    if (!picture->lock(level, src) || !bump->lock(level, dst)) break;
    int w = picture->level_width(level), h = picture->level_height(level);
    auto texel = [&](int x, int y) {
      // Neighbours wrap round so the map tiles: with w = 64, x = -1 becomes 63 and x = 64 becomes
      // 0. Adding w first is needed because -1 % 64 is -1 in C++.
      x = (x + w) % w;
      y = (y + h) % h;
      return *reinterpret_cast<const uint32_t*>(static_cast<uint8_t*>(src.bits) + y * src.pitch +
                                                x * 4);
    };
    for (int y = 0; y < h; ++y) {
      auto* row = static_cast<int8_t*>(dst.bits) + y * dst.pitch;
      for (int x = 0; x < w; ++x) {
        int du, dv;
        if (direct) {
          // Moves 0..255 to -128..127, so 128 means flat.
          du = static_cast<int>(texel(x, y) & 255) - 128;
          dv = static_cast<int>((texel(x, y) >> 16) & 255) - 128;
        } else {
          // Half the difference of the two neighbours: heights 200 and 100 give 50. The extremes
          // are 127 and -127, which fit the signed byte.
          du = (static_cast<int>(texel(x + 1, y) & 255) - static_cast<int>(texel(x - 1, y) & 255)) /
               2;
          dv = (static_cast<int>(texel(x, y + 1) & 255) - static_cast<int>(texel(x, y - 1) & 255)) /
               2;
        }
        // Each texel is two signed bytes, the horizontal slope first.
        row[2 * x] = static_cast<int8_t>(du);
        row[2 * x + 1] = static_cast<int8_t>(dv);
      }
    }
    bump->unlock(level);
  }
  // The picture was only the source; the caller receives the bump map alone.
  delete picture;
  *out = bump;
  return true;
}

bool D3DApp::save_texture_jpeg(DeviceTexture* texture, const char* path) {
  if (!texture || !path || !device) return false;
  std::filesystem::path real;
  // Resolving the path first means a refused name costs no read-back from the device.
  if (!resolve_data_path(path, real)) return false;
  std::vector<uint32_t> pixels(static_cast<size_t>(texture->width()) * texture->height());
  if (!device->read_texture(texture, pixels.data(), texture->width(), texture->height())) {
    log("Cannot read the picture for %s", path);
    return false;
  }
  return save_jpeg_file(real, pixels.data(), texture->width(), texture->height());
}
