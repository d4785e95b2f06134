#pragma once
// The physics world's calls back up into the shell, set on it at start-up (App).

// Every robot of the scene acts in the sub-step of length h.
void robots_physics_substep(float h);
// An impact plays the interface's bump (5) or bang (6) sound.
void play_impact_sound(int sound);
// The world made again from the scene: the children of "objects" store (restore false) or take
// back (true) their poses, every robot is built again and every free mesh gets its shape.
void rebuild_physics_world(bool restore);
