#pragma once
// What the world fuzz targets share: the game's world set up once per process (log, clock, the
// OGRE window with its render thread, the delayed-function queue, physics and the managers the
// world readers reach), a temporary folder for the inputs that readers take as files, and the
// steps that run what was read through logic, visuals and physics. Needs a display (Xvfb).

#include <cstddef>
#include <cstdint>
#include <string>

class Element;

namespace WorldFuzz
{
// Sets the world up; ends the process with a message when the window cannot be started.
void start();
// Writes the input to a file of that name in the fuzzer's temporary folder; answers its path.
std::string writeInput(const uint8_t* data, size_t size, const std::string& name);
// Game time and physics move on by 10 ms a step; the element's logic and frame work run each.
void steps(Element* element, int count);
// A physics step of 10 ms with the game time.
void physicsStep();
// Runs the queued scene changes, as the end of a frame does, and notes the new log lines.
void settle();
// Marks each log line written since the last call as a feature for libFuzzer.
void noteLogLines();
}
