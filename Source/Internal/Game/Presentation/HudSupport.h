#pragma once
// What the HUD pieces read of the world on every render step.

#include <OgreColourValue.h>
#include <OgreUTFString.h>

#include <string>

class Element;
class ModelObject;

// The session's player unit while the unit manager still holds it in play; null when there is
// no session, no player unit, no unit manager, or the unit is not in play. The session keeps a
// plain pointer that a cleared or rebuilt unit manager can leave behind: such a unit is not read.
Element* hudPlayerUnit();

// Anchor object 1 to 4 (menu, upper, panel, axis) of the current scene's first camera rig; null
// without a scene, a rig or a camera.
ModelObject* hudAnchor(int node);

// The render window's width in pixels; 1280 without a window.
int hudWindowWidth();

// The game-language text of an id; the fallback without a language table or text.
Ogre::UTFString hudText(int id, const char* fallback);

// The current game language's font ("Latin" without a language table).
std::string hudFont();
