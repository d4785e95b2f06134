#pragma once
// The scene layer's access to the two hubs. Scene objects also live in tests and tools that
// run without an App: then a default-constructed stand-in holds the shared query state.

class SceneProxie;

SceneProxie& scene_shared_state();
// The D3DApp switch that turns distance culling off (shadow, reflection and picture passes).
bool scene_culling_off();
