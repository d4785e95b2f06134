/*
 * Runs D3DApp's texture loading, caching and creation on a headless platform with a null render
 * system and checks formats, slots, reference counts and single texels. Pictures are encoded in
 * memory, written into a temporary data folder and loaded back by name, then read through a locked
 * surface. A cached texture is described by three arrays sharing one slot number: its pointer, its
 * count of holders and its name. Holders give textures back through release_texture, which also
 * nulls the pointer passed in. The fixture builds a new app before each test, so every test starts
 * with an empty table.
 */
#include "render/d3d_app.h"

#include "platform/headless_platform.h"
#include "platform/image.h"
#include "platform/null_render_device.h"
#include "platform/pixel_format.h"
#include "render/image_test_files.h"
#include "support/temp_data_folder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using namespace test_images;

namespace {

// The range constructor copies by length, so zero bytes in an encoded picture do not cut the
// string short.
std::string as_string(const std::vector<uint8_t>& v) { return std::string(v.begin(), v.end()); }

struct TextureCacheTest : ::testing::Test {
  TempDataFolder data;
  HeadlessPlatform platform;
  std::unique_ptr<D3DApp> app;

  // The factory has to be set and the window opened before create_device, which uses both. A
  // failed ASSERT here makes GoogleTest skip the test body, so the tests may rely on a working
  // device.
  void SetUp() override {
    app = std::make_unique<D3DApp>(800, 600);
    app->log_written = true;
    g_d3d_app = app.get();
    app->system_factory = make_null_render_system;
    WindowSpec window_spec;
    platform.open_window(window_spec);
    ASSERT_TRUE(app->create_device(platform));
  }
  // The app is destroyed while g_d3d_app still points to it, so code run from its destructor can
  // reach it through the global. Clearing the pointer afterwards keeps a dead address from
  // reaching the next test.
  void TearDown() override {
    app.reset();
    g_d3d_app = nullptr;
  }
  // Pixels are ARGB, row by row from the top: in a 2 x 2 picture the third value is the texel at
  // (0, 1). The 24-bit file has no room for alpha, so the top byte of each value is lost on the
  // way to disk.
  void write_bmp(const std::string& name, const std::vector<uint32_t>& px, int w, int h) {
    data.write(name, as_string(bmp(px, w, h, 24)));
  }
  // One flat grey keeps the picture trivial, as the callers look at names, counts and kinds and
  // not at JPEG texels. The ASSERT leaves only this helper; the calling test runs on.
  void write_jpeg(const std::string& name) {
    std::vector<uint32_t> px(8 * 8, 0xFF808080u);
    std::vector<uint8_t> file;
    ASSERT_TRUE(encode_jpeg(px.data(), 8, 8, 90, file));
    data.write(name, as_string(file));
  }
  // Gives -1 for a texture outside the table. The test on t matters because free slots hold null,
  // so a null argument would otherwise match the first free one.
  int slot_of(const DeviceTexture* t) const {
    for (int i = 0; i < kTextureSlots; ++i)
      if (t && app->textures[i] == t) return i;
    return -1;
  }
  int used_slots() const {
    int n = 0;
    for (auto* t : app->textures) n += t != nullptr;
    return n;
  }
  // Reads one texel of the top level as ARGB, whatever the texture's format. Rows are stepped by
  // the pitch, which may exceed width times texel size: in a 32-bit texture (1, 1) lies at pitch +
  // 4. The lock is checked with EXPECT because ASSERT cannot be used in a function that returns a
  // value.
  uint32_t texel(DeviceTexture* t, int x, int y) {
    LockedRect rect;
    EXPECT_TRUE(t->lock(0, rect));
    int bytes = pixel_format_bytes(t->format());
    return texel_to_argb(t->format(),
                         static_cast<uint8_t*>(rect.bits) + y * rect.pitch + x * bytes);
  }
};

TEST_F(TextureCacheTest, SameNameAndKindIsSharedAndFreedWithTheLastHolder) {
  write_jpeg("models/Metal.JPG");
  DeviceTexture* a = nullptr;
  DeviceTexture* b = nullptr;
  // Two models naming the file in different case: the path is lower-cased, the file found anyway.
  EXPECT_EQ(app->load_texture_in("models", "Metal.JPG", &a, true), TEXTURE_OPAQUE);
  EXPECT_EQ(app->load_texture_in("models", "metal.jpg", &b, true), TEXTURE_OPAQUE);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a, b);
  // The slot is looked up while the pointer is still set; the release below nulls it.
  int slot = slot_of(a);
  ASSERT_GE(slot, 0);
  EXPECT_EQ(app->texture_refs[slot], 2);
  EXPECT_STREQ(app->texture_names[slot], "models\\metal.jpg");

  // False says the texture lives on for another holder. Only the release that takes the count from
  // 1 to 0 returns true and empties the slot.
  EXPECT_FALSE(app->release_texture(a));
  EXPECT_EQ(a, nullptr);
  EXPECT_EQ(app->textures[slot], b);
  EXPECT_EQ(app->texture_refs[slot], 1);
  EXPECT_TRUE(app->release_texture(b));
  EXPECT_EQ(b, nullptr);
  EXPECT_EQ(app->textures[slot], nullptr);
  EXPECT_EQ(app->texture_refs[slot], 0);
  EXPECT_STREQ(app->texture_names[slot], "");
}

TEST_F(TextureCacheTest, KindsAndMarksChooseFormatAndSlot) {
  write_bmp("m/a.bmp", {0xFF000000u, 0xFF5A5A5Au, 0xFFFFFFFFu, 0xFF204060u}, 2, 2);
  DeviceTexture* plain = nullptr;
  DeviceTexture* glow = nullptr;
  // The file is the same in both loads, but the kind is part of the cache key. Sharing by name
  // alone would hand the second caller texels prepared for the first one's kind.
  ASSERT_TRUE(app->load_texture("m\\a.bmp", &plain, TEXTURE_OPAQUE, true));
  ASSERT_TRUE(app->load_texture("m\\a.bmp", &glow, TEXTURE_COLOUR_ALPHA, true));
  EXPECT_NE(plain, glow);
  EXPECT_EQ(used_slots(), 2);
  EXPECT_EQ(plain->format(), FMT_R5G6B5);
  EXPECT_EQ(glow->format(), FMT_A8R8G8B8);

  // The mark in a name picks the kind; a later test wins.
  struct Case {
    const char* name;
    // Also the value load_texture_in returns. The last two rows fix the precedence: "a_=.bmp"
    // comes out as white alpha, so = beats _, and "a_=#.bmp" as colour alpha, so # beats both.
    int kind;
    PixelFormat format;
  } cases[] = {
      {"a.bmp", TEXTURE_OPAQUE, FMT_R5G6B5},
      {"a_k.bmp", TEXTURE_COLOUR_KEY, FMT_A1R5G5B5},
      {"a=w.bmp", TEXTURE_WHITE_ALPHA, FMT_A8R8G8B8},
      {"a#c.bmp", TEXTURE_COLOUR_ALPHA, FMT_A8R8G8B8},
      {"a_=#.bmp", TEXTURE_COLOUR_ALPHA, FMT_A8R8G8B8},
      {"a_=.bmp", TEXTURE_WHITE_ALPHA, FMT_A8R8G8B8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    write_bmp(std::string("k/") + c.name, {0xFF000000u, 0xFF5A5A5Au, 0xFFFFFFFFu, 0xFF204060u}, 2,
              2);
    DeviceTexture* t = nullptr;
    EXPECT_EQ(app->load_texture_in("k", c.name, &t, false), c.kind);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->format(), c.format);
    app->release_texture(t);
  }
}

TEST_F(TextureCacheTest, TexelRewritesOfEachKind) {
  // Black, grey (90, 90, 90), white and a colour.
  write_bmp("t/p.bmp", {0xFF000000u, 0xFF5A5A5Au, 0xFFFFFFFFu, 0xFF204060u}, 2, 2);
  struct Case {
    int kind;
    // White alpha sets the colour to white and the alpha to the mean of the channels: 32 + 64 + 96
    // = 192, a third of it 64. Colour alpha keeps the colour and takes half the sum, capped at
    // 255: grey gives 270 / 2 = 135 (0x87), while white's 382 becomes 255.
    uint32_t black, grey, white, colour;
  } cases[] = {
      {TEXTURE_WHITE_ALPHA, 0x00FFFFFFu, 0x5AFFFFFFu, 0xFFFFFFFFu,
       ((0x20 + 0x40 + 0x60) / 3u) << 24 | 0xFFFFFFu},
      {TEXTURE_COLOUR_ALPHA, 0x00000000u, 0x875A5A5Au, 0xFFFFFFFFu,
       ((0x20 + 0x40 + 0x60) / 2u) << 24 | 0x204060u},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    DeviceTexture* t = nullptr;
    ASSERT_TRUE(app->load_texture("t\\p.bmp", &t, c.kind, false));
    // Both alpha kinds stay at one level although use_mipmaps has not been touched; the keyed
    // texture below gets two from the same picture.
    EXPECT_EQ(t->levels(), 1);
    EXPECT_EQ(texel(t, 0, 0), c.black);
    EXPECT_EQ(texel(t, 1, 0), c.grey);
    EXPECT_EQ(texel(t, 0, 1), c.white);
    EXPECT_EQ(texel(t, 1, 1), c.colour);
    app->release_texture(t);
  }
  // Colour key: opaque black turns transparent, the rest stays opaque.
  DeviceTexture* keyed = nullptr;
  ASSERT_TRUE(app->load_texture("t\\p.bmp", &keyed, TEXTURE_COLOUR_KEY, false));
  // Only alpha is compared, since five bits a channel cannot return the exact 8-bit colours.
  EXPECT_EQ(texel(keyed, 0, 0) >> 24, 0u);
  EXPECT_EQ(texel(keyed, 1, 0) >> 24, 255u);
  // Mipmapped kinds get the full chain; with use_mipmaps off one level.
  EXPECT_EQ(keyed->levels(), 2);
  app->release_texture(keyed);
  // The switch is read at load time, so the texture has to be loaded again to show its effect.
  app->use_mipmaps = 0;
  ASSERT_TRUE(app->load_texture("t\\p.bmp", &keyed, TEXTURE_COLOUR_KEY, false));
  EXPECT_EQ(keyed->levels(), 1);
  app->release_texture(keyed);
}

TEST_F(TextureCacheTest, TexturesFromBytesInMemory) {
  std::vector<uint8_t> file = bmp({0xFF000000u, 0xFF5A5A5Au, 0xFFFFFFFFu, 0xFF204060u}, 2, 2, 24);
  // Keyed: one level of A1R5G5B5, opaque black transparent, and nothing enters the cache.
  DeviceTexture* keyed = nullptr;
  ASSERT_TRUE(app->load_texture_from_memory(file.data(), file.size(), "icon", &keyed, true));
  EXPECT_EQ(keyed->format(), FMT_A1R5G5B5);
  EXPECT_EQ(keyed->levels(), 1);
  EXPECT_EQ(texel(keyed, 0, 0) >> 24, 0u);
  EXPECT_EQ(texel(keyed, 1, 1) >> 24, 255u);
  // A texture made from memory has no slot, yet it is still handed back through release_texture,
  // which therefore has to accept pointers the table does not know.
  EXPECT_EQ(used_slots(), 0);
  app->release_texture(keyed);
  // Unkeyed: black stays opaque, with the mip chain.
  DeviceTexture* plain = nullptr;
  ASSERT_TRUE(app->load_texture_from_memory(file.data(), file.size(), "picture", &plain, false));
  EXPECT_EQ(plain->format(), FMT_A8R8G8B8);
  EXPECT_EQ(plain->levels(), 2);
  EXPECT_EQ(texel(plain, 0, 0), 0xFF000000u);
  EXPECT_EQ(texel(plain, 1, 1), 0xFF204060u);
  app->release_texture(plain);
  // Bytes that are no picture: refused and logged, the holder null.
  const uint8_t junk[] = {1, 2, 3, 4, 5, 6, 7, 8};
  // A non-null start value proves that the failing call itself writes null to the holder.
  DeviceTexture* none = reinterpret_cast<DeviceTexture*>(1);
  EXPECT_FALSE(app->load_texture_from_memory(junk, sizeof junk, "junk", &none, true));
  EXPECT_EQ(none, nullptr);
  EXPECT_FALSE(app->load_texture_from_memory(nullptr, 0, "nothing", &none, false));
}

TEST_F(TextureCacheTest, MissingNamesFallBackToJpgThenDds) {
  write_jpeg("w/wood.jpg");
  data.write("d/stone.dds", as_string(dds_argb({0x80112233u}, 1, 1)));
  write_jpeg("n/plain.jpg");
  DeviceTexture* t = nullptr;
  // The name asked for does not exist, so .jpg is tried in place of .bmp. The slot then carries
  // the name of the file found, not the one requested.
  EXPECT_EQ(app->load_texture_in("w", "wood.bmp", &t, true), TEXTURE_OPAQUE);
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(app->texture_names[slot_of(t)], "w\\wood.jpg");
  app->release_texture(t);

  // Neither stone.bmp nor stone.jpg exists, which leads on to the .dds. The kind returned is
  // opaque because the name has no mark, although the texture keeps an alpha channel.
  EXPECT_EQ(app->load_texture_in("d", "Stone.bmp", &t, true), TEXTURE_OPAQUE);
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(app->texture_names[slot_of(t)], "d\\stone.dds");
  EXPECT_EQ(t->format(), FMT_A8R8G8B8);
  EXPECT_EQ(texel(t, 0, 0), 0x80112233u);  // the file's own alpha
  app->release_texture(t);

  // No extension: no fallback. Nothing at all: kind 0 and a null texture.
  EXPECT_EQ(app->load_texture_in("n", "plain", &t, true), 0);
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(app->load_texture_in("n", "nothing.png", &t, true), 0);
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(used_slots(), 0);
}

TEST_F(TextureCacheTest, FullTableLongNamesAndFailedLoadsStayUncached) {
  std::vector<uint8_t> tiny = bmp({0xFF102030u}, 1, 1, 24);
  // The bound is inclusive on purpose: it writes one file more than there are slots.
  for (int i = 0; i <= kTextureSlots; ++i)
    data.write("many/t" + std::to_string(i) + ".bmp", as_string(tiny));
  // Keeping every pointer holds all the counts at 1, so no slot becomes free before the extra
  // load.
  std::vector<DeviceTexture*> held;
  for (int i = 0; i < kTextureSlots; ++i) {
    DeviceTexture* t = nullptr;
    ASSERT_TRUE(app->load_texture(("many\\t" + std::to_string(i) + ".bmp").c_str(), &t, 0, true))
        << i;
    held.push_back(t);
  }
  EXPECT_EQ(used_slots(), kTextureSlots);
  // The 1,025th name still gives a texture, outside the table; releasing it frees it at once.
  DeviceTexture* extra = nullptr;
  // The name assumes kTextureSlots is 1024. With a larger table this file would already be cached,
  // with a smaller one it would not exist, so the number has to change with the constant.
  ASSERT_TRUE(app->load_texture("many\\t1024.bmp", &extra, 0, true));
  EXPECT_EQ(slot_of(extra), -1);
  EXPECT_TRUE(app->release_texture(extra));
  EXPECT_EQ(extra, nullptr);
  // Iterating by reference lets release_texture null the entries of the vector itself.
  for (DeviceTexture*& t : held) EXPECT_TRUE(app->release_texture(t));
  EXPECT_EQ(used_slots(), 0);

  // 2 + 130 + 4 = 136 characters: too long for a slot's name, but the texture itself still loads,
  // only uncached.
  std::string long_name = "l\\" + std::string(130, 'x') + ".bmp";
  data.write("l/" + std::string(130, 'x') + ".bmp", as_string(tiny));
  DeviceTexture* t = nullptr;
  ASSERT_TRUE(app->load_texture(long_name.c_str(), &t, 0, true));
  EXPECT_EQ(slot_of(t), -1);
  app->release_texture(t);

  // The right first two letters get it past a check of the signature alone, so the failure has to
  // come from the contents.
  data.write("bad/broken.bmp", "BM this is not a bitmap");
  EXPECT_FALSE(app->load_texture("bad\\broken.bmp", &t, 0, true));
  EXPECT_EQ(t, nullptr);
  EXPECT_EQ(used_slots(), 0);
  EXPECT_NE(std::string(app->log_buffer()).find("broken.bmp"), std::string::npos);

  // An empty name never matches a free slot.
  EXPECT_FALSE(app->load_texture("", &t, 0, true));
  for (int r : app->texture_refs) ASSERT_EQ(r, 0);
  // Names outside the data folder are refused.
  EXPECT_FALSE(app->load_texture("..\\secret.bmp", &t, 0, true));
  EXPECT_EQ(t, nullptr);
}

TEST_F(TextureCacheTest, BlankRenderTargetAndBumpTextures) {
  DeviceTexture* blank = nullptr;
  ASSERT_TRUE(app->create_texture(&blank, 32, 32, true, 0xFFFFFF00u));
  EXPECT_EQ(blank->format(), FMT_A8R8G8B8);
  // The last texel of the 32 x 32 picture, to show that the fill reaches the far corner.
  EXPECT_EQ(texel(blank, 31, 31), 0xFFFFFF00u);
  app->release_texture(blank);

  DeviceTexture* target = nullptr;
  ASSERT_TRUE(app->create_render_texture(target, 64, 32, FMT_A8R8G8B8));
  // Remembered because a second create on a filled holder must report success and leave the 64 x
  // 32 texture in place, ignoring the new size.
  DeviceTexture* same = target;
  EXPECT_TRUE(app->create_render_texture(target, 16, 16, FMT_A8R8G8B8));  // holder kept
  EXPECT_EQ(target, same);
  EXPECT_EQ(target->pool(), TexturePool::render_target);
  // The test owns this texture outright and deletes it directly; it never went through the cache.
  delete target;
  RenderToSurface* surface = nullptr;
  ASSERT_TRUE(app->create_render_to_surface(surface, 64, 32, FMT_A8R8G8B8));
  EXPECT_EQ(surface->width(), 64);
  delete surface;
  // A size the device refuses leaves a trace line and an empty holder.
  DeviceTexture* refused = nullptr;
  EXPECT_FALSE(app->create_render_texture(refused, 0, 0, FMT_A8R8G8B8));
  EXPECT_EQ(refused, nullptr);
  // The text stops before the line number, so edits to the source do not break the match.
  EXPECT_NE(std::string(app->log_buffer()).find("D3DERR_INVALIDCALL d3d_app line"),
            std::string::npos);

  // Heights in blue along a row: 0, 40, 100, 60; red 200 everywhere.
  write_bmp("g/bump.bmp", {0xFFC80001u, 0xFFC80028u, 0xFFC80064u, 0xFFC8003Cu}, 4, 1);
  DeviceTexture* bump = nullptr;
  ASSERT_TRUE(app->load_bump_map("g\\bump.bmp", &bump, false, false));
  EXPECT_EQ(bump->format(), FMT_V8U8);
  LockedRect rect;
  ASSERT_TRUE(bump->lock(0, rect));
  // Each V8U8 texel is two signed bytes, du then dv, so even indices hold du and odd ones dv.
  auto* uv = static_cast<int8_t*>(rect.bits);
  // du = (h(x+1) - h(x-1)) / 2 with wrap-around; dv is 0 on a one-row picture.
  EXPECT_EQ(uv[0], (40 - 60) / 2);
  EXPECT_EQ(uv[2], (100 - 1) / 2);
  EXPECT_EQ(uv[4], (60 - 40) / 2);
  EXPECT_EQ(uv[6], (1 - 100) / 2);
  EXPECT_EQ(uv[1], 0);
  app->release_texture(bump);
  // With the last argument true the picture already holds the offsets, and 128 stands for zero.
  // Texel 1 has blue 40 and red 200, giving -88 and 72.
  ASSERT_TRUE(app->load_bump_map("g\\bump.bmp", &bump, false, true));
  // This is a new texture, so it needs its own lock; the old bits pointer went with the one
  // released.
  ASSERT_TRUE(bump->lock(0, rect));
  uv = static_cast<int8_t*>(rect.bits);
  EXPECT_EQ(uv[2], 40 - 128);   // du from blue
  EXPECT_EQ(uv[3], 200 - 128);  // dv from red
  app->release_texture(bump);
}

TEST_F(TextureCacheTest, TheDestructorReleasesWhatIsStillCached) {
  write_jpeg("x/a.jpg");
  DeviceTexture* t = nullptr;
  ASSERT_TRUE(app->load_texture("x\\a.jpg", &t, 0, true));
  ASSERT_TRUE(app->load_texture("x\\a.jpg", &t, 0, true));
  // Two loads left the count at 2, and one call still has to empty the slot. It does not know the
  // holder, so t keeps its old address and must not be used from here on.
  app->release_all_textures();
  EXPECT_EQ(used_slots(), 0);
  // Under the sanitizer build a leak here would fail the run.
}

}  // namespace
