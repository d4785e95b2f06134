// The Tools toolbar's title in the started program with its fonts: at each common view the
// whole title ends short of the close button, while the frame keeps its right edge and its
// buttons their column.

#include "support/screen_driver.h"

#include "gui/gui_manager.h"
#include "platform/render_device.h"
#include "render/d3d_app.h"
#include "render/d3d_font.h"
#include "render/gui_painter.h"
#include "screens/screens.h"

namespace {

struct ToolbarTitle : ScreenDriver {
  void SetUp() override {
    start_program();
    leave_start_screen();
    frame();  // the first tick enters the simulation: the toolbar shows
  }
  void set_view(int width, int height) {
    g_d3d_app->back_buffer_width = width;
    g_d3d_app->back_buffer_height = height;
    Viewport view;
    view.width = width;
    view.height = height;
    g_d3d_app->device->set_viewport(view);
    g_gui->on_resize();
    frame();
  }
};

TEST_F(ToolbarTitle, TheWholeTitleEndsShortOfTheCloseButtonAtEachView) {
  const int views[][2] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 1024}};
  for (const auto& view : views) {
    SCOPED_TRACE(testing::Message() << view[0] << " x " << view[1]);
    set_view(view[0], view[1]);
    Window* tools = g_gui->find_dialog(screen_tools);
    ASSERT_NE(tools, nullptr);
    const Control& title = *tools->first_control(CTRL_TITLE);
    const Control& close = *tools->first_control(CTRL_CLOSE);
    EXPECT_STREQ(title.text, "Tools");
    TextSize size;
    ASSERT_TRUE(g_painter->fonts[control_font(title)]->measure_text(title.text, &size));
    ASSERT_GT(size.width, 0);
    float text_end = title.x1 + kTextInset + static_cast<float>(size.width) * kPixelX;
    EXPECT_LT(text_end, close.x1) << "the title's last " << (text_end - close.x1) / kPixelX
                                  << " pixels run under the close button";
    float W = g_painter->gui_half_width;
    EXPECT_LE(tools->frame_rect[0], 0.9f * W + 1e-5f);
    EXPECT_NEAR(tools->frame_rect[2], W, 1e-5f);
    const Control& first_button = *tools->first_control(CTRL_BUTTON);
    EXPECT_NEAR(first_button.x1, 0.91f * W, 1e-5f);
    EXPECT_NEAR(first_button.x2, 0.99f * W, 1e-5f);
  }
}

}  // namespace
