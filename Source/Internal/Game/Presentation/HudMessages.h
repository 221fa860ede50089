#pragma once
// What the cockpit pieces ask of the HUD's message area: whether it has nothing to show, hiding
// what it shows, and a warning text that glides in from (0, 0, 3) to (0, 0, 2.5) over a second.

#include <OgreUTFString.h>

namespace HudMessages
{
bool isIdle();
void hide();
void show(float characterHeight, const Ogre::UTFString& text, float displaySeconds, float fadeSeconds);
// The game-language text (empty without a language table).
Ogre::UTFString text(int id);
// Whether the event presenter has nothing to present.
bool presenterIdle();
}
