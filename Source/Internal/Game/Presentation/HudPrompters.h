#pragma once
// The HUD pieces' prompters: made alike (two text pairs, black rims all round, no cursor, on the
// game clock, drawn on top in the HUD's text layer), and asked whether they have nothing to show.

#include <OgreColourValue.h>
#include <OgreVector.h>

#include <cstdint>
#include <string>

class ModelObject;
class Prompter;

namespace HudPrompters
{
Prompter* make(const std::string& fontName, const std::string& schemeName, ModelObject* owner,
               const Ogre::Vector3& offset, float characterHeight, const Ogre::ColourValue& colour);
// The rim copies of every text pair of the prompter drawn all round their glyphs: the HUD's
// texts stand over whatever the scene shows, a bright planet too, and keep a dark edge on it.
void outline(Prompter* prompter);
// The visibility flag of every HUD text: a scene whose visibility mask leaves it out draws none
// of them (the HUD's texts step back while the pause menu stands in their place).
constexpr uint32_t textVisibilityFlag = 1u << 20;
// A HUD text's place in the picture: drawn on top, rims outlined, in the render layer after
// everything the scene draws, under the HUD texts' visibility flag. In the HUD's model layer
// the clouds, drawn later and blended, went over the texts' dark rims and left them pale on a
// cloud.
void putOnTop(Prompter* prompter);
// Idle, with no text waiting to be typed and none queued.
bool isIdle(const Prompter* prompter);
// The text alignment on every text pair of the prompter.
void align(Prompter* prompter, int horizontal, int vertical);
}
