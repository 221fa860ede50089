#pragma once
// Counts written in the game's glyph numerals, the way prompters show souls and charges: the
// glyphs "=", "<", ";", ":" and "9" stand for 2304, 576, 144, 36 and 9, the digits 1 to 8 for
// themselves; each run of a large glyph that leaves a remainder ends its line.

#include <string>

std::string toGlyphNumeral(int value);
