#pragma once
// Owns the program's single global objects: constructed in their fixed order, destroyed in
// reverse, with the g_ names pointing at them meanwhile. Tests build a fresh set the same way.

#include <memory>

class Platform;
class D3DApp;
class GuiManager;
class SoundManager;
class Speech;
class SceneProxie;
class GuiPainter;
class PhysicsWorld;
class Scene;
class Joystick;
class JoystickDevices;
class EditorHost;
class ProgramEditor;
struct Event;

class App {
 public:
  explicit App(Platform& platform);
  ~App();
  App(const App&) = delete;
  App& operator=(const App&) = delete;

  Platform& platform;
  std::unique_ptr<D3DApp> d3d_app;
  std::unique_ptr<GuiManager> gui;
  std::unique_ptr<Joystick> joystick;
  std::unique_ptr<SoundManager> sound;
  std::unique_ptr<Speech> speech;
  std::unique_ptr<SceneProxie> scene_proxie;
  std::unique_ptr<GuiPainter> painter;
  std::unique_ptr<PhysicsWorld> physics;
  std::unique_ptr<Scene> scene;

  // The controllers behind the joystick; none when the program runs without them.
  void set_joystick_devices(std::unique_ptr<JoystickDevices> devices);
  std::unique_ptr<JoystickDevices> joystick_devices;

  // The program editor's window (by default none: the editor cannot open) and its commands.
  void set_editor_host(std::unique_ptr<EditorHost> host);
  std::unique_ptr<EditorHost> editor_host;
  std::unique_ptr<ProgramEditor> program_editor;
};

// The entry point: opens the window, starts the scene, runs the loop and shuts down.
// Returns the exit code; a start-up that fails prints the reason on standard error and gives 1.
int run_program(App& app);

// The window procedure: what the main window does with one event.
void window_procedure(const Event& event);
