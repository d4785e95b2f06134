/*
 * Checks that BMP, PNG, DDS and JPEG files decode to the expected ARGB pixels, and that damaged
 * ones are refused with a log line. The files are built in memory by the test_images writers or by
 * encode_jpeg, go through decode_image, and are read back through plane(face, level), row 0 at the
 * top. The fixture points g_platform_log at capture, which gathers lines in g_lines. A test that
 * looks at the log clears g_lines just before the call it checks, so earlier lines cannot satisfy
 * it.
 */
#include "platform/image.h"
#include "platform/platform_log.h"
#include "render/image_test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>
#include <string>
#include <vector>

using namespace test_images;

namespace {

std::vector<std::string> g_lines;
// The hook gets a bare line with no context pointer, so the lines have to go to a global. Each is
// stored as a std::string, which stays valid after the caller's buffer is gone.
void capture(const char* line) { g_lines.push_back(line); }

class ImageCodecTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The hook is process-wide: TearDown puts the old one back so that later tests do not log into
    // g_lines.
    saved_ = g_platform_log;
    g_platform_log = capture;
    g_lines.clear();
  }
  void TearDown() override { g_platform_log = saved_; }
  PlatformLogHook saved_ = nullptr;
};

// A 4 × 3 picture whose every pixel differs, with a few alphas.
std::vector<uint32_t> sample_pixels() {
  // Each channel depends on the position, so a swapped row, column or channel shows up. Pixel (0,
  // 0) is 0xFF00000A and pixel (3, 2) is 0x87B4A0AA: alpha 255 - 120, red 180, green 160, blue 10
  // + 60 + 100.
  std::vector<uint32_t> px;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 4; ++x)
      px.push_back((static_cast<uint32_t>(255 - 40 * x) << 24) | (uint32_t(60 * x) << 16) |
                   (uint32_t(80 * y) << 8) | uint32_t(10 + 20 * x + 50 * y));
  return px;
}

uint32_t opaque(uint32_t p) { return p | 0xFF000000u; }

int channel_diff(uint32_t a, uint32_t b) {
  // The result is the largest difference in one channel, not a sum, and alpha counts too:
  // 0xFFAA0055 against 0xFFA90057 gives 2.
  int worst = 0;
  for (int s = 0; s < 32; s += 8)
    worst = std::max(worst, std::abs(int((a >> s) & 255) - int((b >> s) & 255)));
  return worst;
}

}  // namespace

TEST_F(ImageCodecTest, LosslessFormatsDecodeToTheirPixels) {
  std::vector<uint32_t> px = sample_pixels();
  std::vector<uint32_t> opaque_px;
  // For the formats without alpha the decoder has to fill in 255, whatever alpha the source pixels
  // had.
  for (uint32_t p : px) opaque_px.push_back(opaque(p));
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    std::vector<uint32_t> expected;
  } cases[] = {
      {"bmp24", bmp(px, 4, 3, 24), opaque_px},
      {"bmp24 top-down", bmp(px, 4, 3, 24, true), opaque_px},
      // 32-bit BMPs without masks carry no alpha.
      {"bmp32", bmp(px, 4, 3, 32), opaque_px},
      {"png", png(px, 4, 3), px},
      {"dds argb", dds_argb(px, 4, 3), px},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Image image;
    ASSERT_TRUE(decode_image(c.file.data(), c.file.size(), c.name, image));
    ASSERT_EQ(image.width, 4);
    ASSERT_EQ(image.height, 3);
    EXPECT_EQ(image.plane(0, 0), c.expected);
  }
}

TEST_F(ImageCodecTest, PaletteBmpLooksUpItsColours) {
  std::vector<uint32_t> palette = {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u};
  std::vector<uint8_t> indices = {0, 1, 2, 2, 1, 0};
  // Three one-byte indices make a row of 3 bytes padded to 4, so the decoder must skip the padding
  // as well as turn the bottom-up rows over. The writer zeroes the top byte of the palette
  // entries, yet opaque colours are expected.
  std::vector<uint8_t> file = bmp8(indices, 3, 2, palette);
  Image image;
  ASSERT_TRUE(decode_image(file.data(), file.size(), "pal", image));
  std::vector<uint32_t> expected = {0xFF000000u, 0xFFFF0000u, 0xFF00FF00u,
                                    0xFF00FF00u, 0xFFFF0000u, 0xFF000000u};
  EXPECT_EQ(image.plane(0, 0), expected);
}

TEST_F(ImageCodecTest, DxtBlocksDecodeToKnownPixels) {
  // Colour endpoints: pure red (0xF800) and pure blue (0x001F); indices run 0,1,2,3 per row.
  const uint8_t colour[8] = {0x00, 0xF8, 0x1F, 0x00, 0xE4, 0xE4, 0xE4, 0xE4};
  // Index 2 is two thirds of the first endpoint and one third of the second: red 2 * 255 / 3 = 170
  // (0xAA), blue 85 (0x55). Index 3 is the reverse. The comparison allows 1 per channel for
  // rounding.
  const uint32_t four[4] = {0xFFFF0000u, 0xFF0000FFu, 0xFFAA0055u, 0xFF5500AAu};
  {
    SCOPED_TRACE("dxt1 four colours");
    std::vector<uint8_t> f = dds_header(4, 4, DdsKind::dxt1, 1, false);
    f.insert(f.end(), colour, colour + 8);
    Image image;
    ASSERT_TRUE(decode_image(f.data(), f.size(), "dxt1", image));
    for (int i = 0; i < 16; ++i) EXPECT_LE(channel_diff(image.plane(0, 0)[i], four[i % 4]), 1) << i;
  }
  {
    SCOPED_TRACE("dxt1 with transparency");
    // c0 <= c1 selects three colours and transparent black for index 3.
    const uint8_t block[8] = {0x1F, 0x00, 0x00, 0xF8, 0xFF, 0xFF, 0xFF, 0xFF};
    std::vector<uint8_t> f = dds_header(4, 4, DdsKind::dxt1, 1, false);
    f.insert(f.end(), block, block + 8);
    Image image;
    ASSERT_TRUE(decode_image(f.data(), f.size(), "dxt1a", image));
    // The index bytes are 0xFF, so the whole block has index 3 and pixel 5 stands for the rest.
    // The colour must be zero as well as the alpha.
    EXPECT_EQ(image.plane(0, 0)[5], 0u);
  }
  {
    SCOPED_TRACE("dxt3 explicit alpha");
    std::vector<uint8_t> f = dds_header(4, 4, DdsKind::dxt3, 1, false);
    // Alpha nibbles 0..15 in pixel order.
    for (int i = 0; i < 8; ++i) f.push_back(static_cast<uint8_t>((2 * i) | ((2 * i + 1) << 4)));
    f.insert(f.end(), colour, colour + 8);
    Image image;
    ASSERT_TRUE(decode_image(f.data(), f.size(), "dxt3", image));
    // Multiplying by 17 spreads a nibble over the full byte range: 0 stays 0, 10 becomes 170 and
    // 15 becomes 255. The low nibble of a byte belongs to the earlier pixel.
    for (int i = 0; i < 16; ++i) EXPECT_EQ(image.plane(0, 0)[i] >> 24, uint32_t(i * 17)) << i;
  }
  {
    SCOPED_TRACE("dxt5 interpolated alpha");
    std::vector<uint8_t> f = dds_header(4, 4, DdsKind::dxt5, 1, false);
    // a0 = 255, a1 = 0: index 0 gives 255, 1 gives 0, 2 gives (6*255)/7 = 218.
    const uint8_t alpha[8] = {255,  0,    0x88, 0x88,
                              0x88, 0x88, 0x88, 0x88};  // indices 0,1,2,... pattern
    f.insert(f.end(), alpha, alpha + 8);
    f.insert(f.end(), colour, colour + 8);
    Image image;
    ASSERT_TRUE(decode_image(f.data(), f.size(), "dxt5", image));
    // Bits 0x88 repeated: pixel 0 index 0 (255), pixel 1 index 1 (0), pixel 2 index 2 (218).
    EXPECT_EQ(image.plane(0, 0)[0] >> 24, 255u);
    EXPECT_EQ(image.plane(0, 0)[1] >> 24, 0u);
    // The 3-bit index of pixel 2 lies in bits 6 to 8 and so crosses from the first index byte into
    // the second. 6 * 255 / 7 is 218.57, and the exact comparison demands that it is cut, not
    // rounded up to 219.
    EXPECT_EQ(image.plane(0, 0)[2] >> 24, 218u);
  }
}

TEST_F(ImageCodecTest, DdsCubeMapAndMipChainKeepTheirLayout) {
  const uint32_t colours[6] = {0xFFFF0000u, 0xFF00FF00u, 0xFF0000FFu,
                               0xFFFFFF00u, 0xFFFF00FFu, 0xFF00FFFFu};
  const uint32_t tops[6] = {0xFF800000u, 0xFF008000u, 0xFF000080u,
                            0xFF808000u, 0xFF800080u, 0xFF008080u};
  std::vector<uint8_t> f = dds_cube(4, colours, tops);
  Image image;
  ASSERT_TRUE(decode_image(f.data(), f.size(), "cube", image));
  ASSERT_EQ(image.faces, 6);
  for (int face = 0; face < 6; ++face) {
    // In a 4 × 4 face pixel 0 is in the top half and pixel 15 in the bottom one, so this pair
    // catches a face turned upside down as well as faces in the wrong order.
    EXPECT_EQ(image.plane(face, 0)[0], tops[face]) << face;
    EXPECT_EQ(image.plane(face, 0)[15], colours[face]) << face;
  }

  // Two levels: 2 × 2 of one colour, then 1 × 1 of another.
  std::vector<uint8_t> m = dds_header(2, 2, DdsKind::argb32, 2, false);
  for (int i = 0; i < 4; ++i) put32(m, 0xFF112233u);
  put32(m, 0xFF445566u);
  // The image still holds the cube map here, so decoding must also replace the earlier contents.
  ASSERT_TRUE(decode_image(m.data(), m.size(), "mips", image));
  ASSERT_EQ(image.levels, 2);
  EXPECT_EQ(image.plane(0, 1)[0], 0xFF445566u);
}

TEST_F(ImageCodecTest, JpegRoundTripsWithinTolerance) {
  // Smooth content so that the lossy coding stays close.
  int w = 32, h = 16;
  std::vector<uint32_t> px;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      px.push_back(0xFF000000u | (uint32_t(x * 8) << 16) | (uint32_t(y * 16) << 8) | 128u);
  std::vector<uint8_t> file;
  ASSERT_TRUE(encode_jpeg(px.data(), w, h, 95, file));
  Image image;
  ASSERT_TRUE(decode_image(file.data(), file.size(), "jpeg", image));
  ASSERT_EQ(image.width, w);
  ASSERT_EQ(image.height, h);
  int worst = 0;
  // The comparison includes alpha, which JPEG does not store, so the decoded pixels must come out
  // opaque or nearly so.
  for (size_t i = 0; i < px.size(); ++i)
    worst = std::max(worst, channel_diff(px[i], image.plane(0, 0)[i]));
  EXPECT_LE(worst, 12);
}

TEST_F(ImageCodecTest, TruncatedAndGarbageFilesFailWithALogLine) {
  std::vector<uint32_t> px = sample_pixels();
  std::vector<uint32_t> big;
  // The multiplication scatters the colour bits like noise. Such a picture compresses badly, which
  // leaves plenty of picture data for the cuts to hit.
  for (int i = 0; i < 64 * 64; ++i) big.push_back(0xFF000000u | uint32_t(i * 2654435761u >> 8));
  std::vector<uint8_t> jpeg;
  ASSERT_TRUE(encode_jpeg(big.data(), 64, 64, 90, jpeg));
  std::vector<uint8_t> dxt = dds_header(8, 8, DdsKind::dxt5, 1, false);
  // An 8 × 8 DXT5 picture has four blocks of 16 bytes, hence 64 bytes.
  dxt.resize(dxt.size() + 64, 0x5A);
  // tail: bytes at the end that hold no picture data (PNG's end chunk).
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
    size_t tail;
  } whole[] = {
      {"bmp", bmp(px, 4, 3, 24), 0},
      {"png", png(big, 64, 64), 12},
      {"dds", dds_argb(px, 4, 3), 0},
      {"dxt", dxt, 0},
      {"jpeg", jpeg, 0},
  };
  for (const Case& c : whole) {
    // The cuts fall inside the signature or header, at the middle, and one byte before the picture
    // data is complete. The 90-byte BMP is cut to 2, 20, 45 and 89 bytes. For PNG the tail is
    // subtracted first, because losing part of the end chunk alone would leave the picture data
    // whole.
    for (size_t keep : {size_t(2), size_t(20), c.file.size() / 2, c.file.size() - c.tail - 1}) {
      SCOPED_TRACE(std::string(c.name) + " cut to " + std::to_string(keep));
      g_lines.clear();
      Image image;
      EXPECT_FALSE(decode_image(c.file.data(), keep, c.name, image));
      EXPECT_FALSE(g_lines.empty());
      EXPECT_TRUE(image.planes.empty());
    }
  }
  // The right first bytes followed by noise, and headers that lie about the size.
  uint32_t seed = 12345;
  for (const char* magic : {"\xFF\xD8\xFF", "\x89PNG", "BM", "DDS "}) {
    std::vector<uint8_t> noise(magic, magic + std::strlen(magic));
    for (int i = 0; i < 600; ++i) {
      // The fixed start value makes the noise the same in every run, and the seed carries on from
      // one signature to the next. Bits 16 to 23 are used because the low bits of such a generator
      // repeat after short periods.
      seed = seed * 1103515245u + 12345u;
      noise.push_back(static_cast<uint8_t>(seed >> 16));
    }
    SCOPED_TRACE(magic);
    g_lines.clear();
    Image image;
    EXPECT_FALSE(decode_image(noise.data(), noise.size(), "noise", image));
    EXPECT_FALSE(g_lines.empty());
  }
  // The file is 128 bytes of header and claims 100000 × 100000 × 4 bytes, about 40 GB.
  std::vector<uint8_t> huge = dds_header(100000, 100000, DdsKind::argb32, 1, false);
  Image image;
  g_lines.clear();
  EXPECT_FALSE(decode_image(huge.data(), huge.size(), "huge", image));
  EXPECT_FALSE(g_lines.empty());
  g_lines.clear();
  EXPECT_FALSE(decode_image(reinterpret_cast<const uint8_t*>("GIF89a.."), 8, "gif", image));
  EXPECT_FALSE(g_lines.empty());
}

// Headers whose counts cannot hold: each is refused with a log line instead of being trusted.
TEST_F(ImageCodecTest, HeadersWithImpossibleCountsAreRefused) {
  // Overwrites a little-endian 32-bit field. The file is taken by value, so the cases can share
  // one base file. Offsets 28 and 16 are the DDS mip count and width, 46 is the BMP colour count.
  auto with32 = [](std::vector<uint8_t> file, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) file[at + i] = static_cast<uint8_t>(value >> (8 * i));
    return file;
  };
  std::vector<uint8_t> dxt1 = dds_header(4, 4, DdsKind::dxt1, 2, false);
  dxt1.resize(dxt1.size() + 8, 0x33);
  // Four colours are really stored. An 8-bit index reaches at most 256 entries, so 257 is the
  // first count that cannot hold; likewise a 4 × 4 picture has the levels 4, 2 and 1, so 4 levels
  // are one too many.
  std::vector<uint8_t> palette = bmp8({0, 1, 2, 3}, 4, 1, {0xFF0000u, 0xFF00u, 0xFFu, 0u});
  struct Case {
    const char* name;
    std::vector<uint8_t> file;
  } cases[] = {
      {"dds mip count with its top bit set", with32(dxt1, 28, 0x80000000u)},
      {"dds mip count past the 4 x 4 chain", with32(dxt1, 28, 4)},
      {"dds width past the limit", with32(dxt1, 16, 0x80000000u)},
      {"bmp palette of 257 colours", with32(palette, 46, 257)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    g_lines.clear();
    Image image;
    EXPECT_FALSE(decode_image(c.file.data(), c.file.size(), c.name, image));
    // Exactly one line is required here, and it must contain the name passed to decode_image, so
    // that the log tells which picture was refused.
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_NE(g_lines[0].find(c.name), std::string::npos) << g_lines[0];
    EXPECT_TRUE(image.planes.empty());
  }
}

TEST_F(ImageCodecTest, JpegFileIsWrittenAndReadBack) {
  // The process id keeps test runs that go on at the same time out of each other's folder.
  std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("qv_image_codec_test_" + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  std::vector<uint32_t> px(16 * 16, 0xFF336699u);
  std::filesystem::path file = dir / "picture.jpg";
  ASSERT_TRUE(save_jpeg_file(file, px.data(), 16, 16));
  Image image;
  ASSERT_TRUE(load_image_file(file, image));
  EXPECT_LE(channel_diff(image.plane(0, 0)[100], 0xFF336699u), 4);
  // A folder that does not exist: failure with a log line, nothing left behind.
  g_lines.clear();
  EXPECT_FALSE(save_jpeg_file(dir / "missing" / "x.jpg", px.data(), 16, 16));
  EXPECT_FALSE(g_lines.empty());
  std::filesystem::remove_all(dir);
}
