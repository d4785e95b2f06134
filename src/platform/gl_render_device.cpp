#include "platform/render_device.h"

#include <SDL.h>
#include <epoxy/gl.h>

#include <cstdio>

namespace {

class GlRenderDevice : public RenderDevice {
 public:
  GlRenderDevice(SDL_Window* window, SDL_GLContext context) : window_(window), context_(context) {}
  ~GlRenderDevice() override { SDL_GL_DeleteContext(context_); }

  bool is_null() const override { return false; }
  // An OpenGL context is never lost.
  DeviceState state() override { return DeviceState::ok; }
  Result reset(int width, int height) override {
    glViewport(0, 0, width, height);
    return RESULT_OK;
  }
  Result begin_scene() override { return RESULT_OK; }
  Result end_scene() override { return RESULT_OK; }
  Result clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) override {
    GLbitfield mask = 0;
    if (flags & CLEAR_TARGET) {
      glClearColor(((argb >> 16) & 255) / 255.0f, ((argb >> 8) & 255) / 255.0f,
                   (argb & 255) / 255.0f, ((argb >> 24) & 255) / 255.0f);
      mask |= GL_COLOR_BUFFER_BIT;
    }
    if (flags & CLEAR_ZBUFFER) {
      glClearDepth(z);
      mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (flags & CLEAR_STENCIL) {
      glClearStencil(static_cast<GLint>(stencil));
      mask |= GL_STENCIL_BUFFER_BIT;
    }
    glClear(mask);
    return RESULT_OK;
  }
  Result present() override {
    SDL_GL_SwapWindow(window_);
    return RESULT_OK;
  }

 private:
  SDL_Window* window_;
  SDL_GLContext context_;
};

}  // namespace

RenderDevice* create_gl_render_device(void* native_window, char* error, int error_size) {
  auto* window = static_cast<SDL_Window*>(native_window);
  if (!window) {
    std::snprintf(error, static_cast<size_t>(error_size), "No window to draw into");
    return nullptr;
  }
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GLContext context = SDL_GL_CreateContext(window);
  if (!context) {
    std::snprintf(error, static_cast<size_t>(error_size), "Cannot create the OpenGL context: %s",
                  SDL_GetError());
    return nullptr;
  }
  SDL_GL_SetSwapInterval(0);
  return new GlRenderDevice(window, context);
}
