#pragma once
// The HUD pieces' prompters: made alike (two text pairs, black rims all round, no cursor, on the
// game clock, drawn on top in the HUD's text layer), and asked whether they have nothing to show.

#include <OgreColourValue.h>
#include <OgreVector.h>

#include <cstdint>
#include <string>
#include <vector>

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
// A HUD text's place in the picture: drawn on top, rims outlined, in the render-queue group
// after everything the scene draws and before the overlays, under the HUD texts' visibility
// flag. In the HUD's model layer the clouds, drawn later and blended, went over the texts' dark
// rims and left them pale on a cloud. The group lies past the skies, where a compositor chain
// draws nothing: the chain's last pass ("OverLayers") draws it over the chain's picture, so
// that no glow or visual style (the dream's red wash and old-TV flicker among them) runs over
// the texts.
constexpr int textQueueGroup = 96;
void putOnTop(Prompter* prompter);
// Idle, with no text waiting to be typed and none queued.
bool isIdle(const Prompter* prompter);
// The text alignment on every text pair of the prompter.
void align(Prompter* prompter, int horizontal, int vertical);
// Shows or hides every text of the prompter, leaving its alpha to the prompter's own fades.
void show(Prompter* prompter, bool on);
// The readable text of both text pairs in the colour's fine print, dimmed as a HUD text shows,
// each keeping the alpha of its fade.
void recolour(Prompter* prompter, const Ogre::ColourValue& colour);

// The world positions of the corners of the prompter's readable text and of its rim copy, whose
// glyphs, set off round the main text's, reach furthest; the hidden ones left out when `shownOnly`.
// None for a blank prompter or one not in the scene.
std::vector<Ogre::Vector3> textCorners(const Prompter* prompter, bool shownOnly);
// Part of the view from a frame's origin along its z axis: x and y divided by the depth, so that
// areas at different depths in front of the camera's anchor compare as the picture shows them.
struct ViewArea
{
    float left = 0.0f;
    float bottom = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
};
// The area the prompter's readable text covers, its rims included, seen from the frame (the
// camera's anchor the HUD hangs on); false without a frame, for a blank text or one behind it.
bool viewArea(Prompter* prompter, const ModelObject* frame, ViewArea& area);
// Whether the areas overlap once the first is grown by the margin on every side.
bool overlap(const ViewArea& first, const ViewArea& second, float margin);
}
