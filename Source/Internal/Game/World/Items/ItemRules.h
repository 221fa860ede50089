#pragma once
// The item rules that are plain arithmetic, kept apart from the elements so that they can be
// read and tested on their own: the item kinds with their files and texts, score awards, message
// text ids, the area an alternative marker leads to, thisauros multiplier stages and the gauge
// percentages.

#include <cstdint>
#include <string>
#include <vector>

namespace ItemRules
{
constexpr int kindCount = 19;
constexpr const char* itemFolder = "..//XML//Items//";

// The item file of a kind 0..18 ("" outside).
const char* fileName(int kind);
// The game-language text id of a kind 0..18 (-1 outside).
int textId(int kind);

// The standard award: (c + 1) x 100 / 2 in score attack (mode 1), else 1000.
int64_t standardAward(int32_t mode, int64_t columnsReached);
// The score of an extra bonus of kind 10, 11 or 12 (0 for other kinds).
int64_t extraBonusValue(int kind, int32_t mode, int64_t columnsReached, int64_t cycles);
// A message item's text id: -1 stays; others are clamped to 4000..4999, then taken modulo 4000.
int messageTextId(int requested);
// The message focus size of a text id: 70 for 137, 40 for 262..265, 0 (no focus) otherwise.
float messageFocusSize(int textId);
// The area the k-th alternative marker leads to: starting at max(current - 1, 0), step
// alternatives times to (g + 1) mod areas, skipping area 0 whenever there is another. Without
// areas the walk is skipped and the answer is 0.
int nextArea(int alternatives, int areaCount, int currentArea);
// The multiplier stage that a count of collected thisauros sets: 1 at 2, 2 at 4, -1 otherwise.
int thisaurosStage(int collected);
// The whole percent of a gauge value, truncated and capped at 100.
int gaugePercent(float counter);
// The twelve thisauros records' names (backups store them) and their display texts.
const std::vector<std::string>& thisaurosNames();
const std::vector<std::string>& thisaurosTexts();
}
