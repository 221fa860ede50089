#pragma once
// Counts written in the game's glyph numerals for prompter texts: "=" 2304, "<" 576, ";" 144,
// ":" 36, "9" nine, the digits 1 to 8 themselves; groups of the four large glyphs end with a line
// feed when more follows.

#include <string>

std::string toGlyphNumeral(int value);
