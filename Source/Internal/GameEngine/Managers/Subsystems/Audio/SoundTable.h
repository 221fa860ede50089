#pragma once
// The game's sound table: for each of the 122 sound ids its file, whether it can play at a world
// position, and its default minimum and maximum distances.

#include <string>

namespace SoundTable
{
constexpr int soundCount = 122;
constexpr int firstEffectId = 18; // 0-17 are music tracks

// "..//Media//Sound//Music//in_game_00.ogg" ... ; empty for an id outside 0..121.
std::string filePath(int id);
// True for the ids that play in 3D while positional sounds are on (42-65, 68, 96-120; the
// voice and music ids never).
bool isPositionalId(int id);
float defaultMaxDistance(int id);
float defaultMinDistance(int id);
}
