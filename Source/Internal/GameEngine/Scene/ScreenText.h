#pragma once
// Small text tools of the screens, the HUD and the scene services: joining two display texts,
// and the labels the program keeps with their characters in reverse order (the version and
// edition labels), turned around only where they are shown.

#include <OgreUTFString.h>

#include <string>

// A new text: the first text followed by the second. Neither argument changes.
Ogre::UTFString concatenateText(const Ogre::UTFString& first, const Ogre::UTFString& second);

// Reverses the 16-bit units between first and last in place. Surrogate pairs are not kept
// together: every unit moves on its own.
void reverseWideRange(Ogre::UTFString::iterator first, Ogre::UTFString::iterator last);
void reverseWideText(Ogre::UTFString& text);

// The stored version label (7 characters) and second label (9 characters), still reversed.
std::string& loadStoredLabelA(std::string& out);
std::string& loadStoredLabelB(std::string& out);

// The edition label in reading order: the copyright sign, a blank, the second label, the
// separator line (two line breaks), the version label and, in the seasons the clock marks
// (0 and 2), that season's title. season is the clock's season mark.
void buildEditionLabels(Ogre::UTFString& out, int season);
// The same with the game clock's season mark (none without a clock).
void buildEditionLabels(Ogre::UTFString& out);
