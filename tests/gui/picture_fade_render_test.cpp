// A picture control drawn on the real OpenGL device: opaque as a rule, at its fill alpha when it
// is a fading picture (the start screen's preview of the autosaved scene).

#include "gui/window.h"
#include "render/offscreen_device.h"

namespace {

constexpr int kSide = 64;

struct PictureFade : OffscreenPainter {
  PictureFade() : OffscreenPainter(kSide, kSide) {}
};

TEST_F(PictureFade, AFadedPictureTakesItsFillAlphaAndAnyOtherStaysOpaque) {
  struct Case {
    bool faded;
    int fill_alpha;
    int red;  // a white picture on black
  } cases[] = {{false, 64, 255}, {true, 64, 64}, {true, 255, 255}, {true, 0, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "faded " << c.faded << " alpha " << c.fill_alpha);
    d->clear(CLEAR_TARGET, 0xFF000000u, 1.0f, 0);
    Control picture;
    picture.set(-0.5f, -0.5f, 0.5f, 0.5f, CTRL_PICTURE);
    picture.outlined = 0;
    picture.faded = c.faded;
    picture.fill_colour[3] = c.fill_alpha;
    ASSERT_TRUE(app->create_texture(&picture.image, 4, 4, true, 0xFFFFFFFFu));
    picture.draw(false, false, 1.0f, 1.0f, false);
    read();
    EXPECT_NEAR(at(kSide / 2, kSide / 2).r, c.red, 2);
  }
}

}  // namespace
