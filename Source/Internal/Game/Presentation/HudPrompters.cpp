/*
 * Creates prompters in the HUD's common look and works on their texts afterwards. A prompter has a
 * front and perhaps a back pair, each with a main text and a second one that forms the rim, and
 * null ones are skipped. make() goes through putOnTop(), which in turn calls outline(). For
 * layout, textCorners() gives world points, viewArea() projects them as seen from a frame, and
 * overlap() compares two such areas.
 */
#include "Game/Presentation/HudPrompters.h"

#include "Game/Presentation/HudSupport.h"
#include "Game/Presentation/TextColour.h"
#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/MovableText.h"
#include "GameEngine/Scene/Prompter.h"
#include "GameEngine/Scene/TextPair.h"

#include <OgreAxisAlignedBox.h>
#include <OgreMatrix4.h>

#include <algorithm>

namespace HudPrompters
{
Prompter* make(const std::string& fontName, const std::string& schemeName, ModelObject* owner,
               const Ogre::Vector3& offset, float characterHeight, const Ogre::ColourValue& colour)
{
    // The caller owns the new prompter and has to delete it.
    Prompter* prompter = new Prompter(fontName, schemeName, owner, offset, characterHeight,
                                      finePrintColour(colour), Ogre::ColourValue(0.0f, 0.0f, 0.0f, 1.0f), false,
                                      false);
    prompter->useRealTime = false;
    putOnTop(prompter);
    return prompter;
}

void recolour(Prompter* prompter, const Ogre::ColourValue& colour)
{
    if (!prompter)
        return;
    for (TextPair* pair : {prompter->getFront(), prompter->getBack()})
    {
        if (!pair || !pair->main)
            continue;
        // Read before the new colour is set and put back on the pair afterwards, so recolouring in
        // mid-fade causes no jump in alpha.
        const float alpha = pair->main->getColour().a;
        pair->main->setColour(finePrintColour(colour), 0.6f);
        pair->setAlpha(alpha);
    }
}

void putOnTop(Prompter* prompter)
{
    // After the clouds' 94 and the skies' 95, before the overlays (the pause menu's dimmed
    // backdrop among them).
    if (!prompter)
        return;
    prompter->applyRenderQueueGroup(textQueueGroup, 100);
    prompter->setDrawOnTop(true);
    outline(prompter);
    // The rim copies need the flag as much as the main texts, or a mask that leaves the HUD texts
    // out could still draw the rims.
    for (TextPair* pair : {prompter->getFront(), prompter->getBack()})
        if (pair)
            for (MovableText* text : {pair->main, pair->second})
                if (text)
                    text->setVisibilityFlags(textVisibilityFlag);
}

void outline(Prompter* prompter)
{
    if (!prompter)
        return;
    for (TextPair* pair : {prompter->getFront(), prompter->getBack()})
        if (pair && pair->second)
            pair->second->setOutlined(true);
}

bool isIdle(const Prompter* prompter)
{
    // A missing prompter counts as idle. The state alone does not decide it: pending or queued
    // text still makes the prompter busy.
    return !prompter || (prompter->getState() == Prompter::Idle && prompter->getPendingText().empty() &&
                         prompter->getQueue().empty());
}

void align(Prompter* prompter, int horizontal, int vertical)
{
    if (!prompter)
        return;
    if (TextPair* front = prompter->getFront())
        front->setTextAlignment(horizontal, vertical);
    if (TextPair* back = prompter->getBack())
        back->setTextAlignment(horizontal, vertical);
}

void show(Prompter* prompter, bool on)
{
    if (!prompter)
        return;
    for (TextPair* pair : {prompter->getFront(), prompter->getBack()})
        if (pair)
            for (MovableText* text : {pair->main, pair->second})
                if (text)
                    text->setVisible(on);
}

std::vector<Ogre::Vector3> textCorners(const Prompter* prompter, bool shownOnly)
{
    std::vector<Ogre::Vector3> corners;
    // The mirrored back pair is the one that faces the camera; a single prompter has only the front.
    const TextPair* pair = prompter ? (prompter->getBack() ? prompter->getBack() : prompter->getFront()) : nullptr;
    if (!pair || !pair->main || !pair->main->getParentSceneNode())
        return corners;
    for (MovableText* text : {pair->main, pair->second})
    {
        if (!text || (shownOnly && !text->isVisible()))
            continue;
        // Brought up to date first, so that the box fits the current text.
        text->updateGeometry();
        const Ogre::AxisAlignedBox box = text->getBoundingBox();
        if (box.isNull())
            continue;
        Ogre::Matrix4 transform;
        text->getWorldTransforms(&transform);
        const Ogre::Vector3 low = box.getMinimum();
        const Ogre::Vector3 high = box.getMaximum();
        // The four corners at the box's low z stand for the flat text; with both texts counted the
        // result has eight points.
        for (const Ogre::Vector3& corner : {low, Ogre::Vector3(high.x, low.y, low.z), Ogre::Vector3(low.x, high.y, low.z),
                                            Ogre::Vector3(high.x, high.y, low.z)})
            corners.push_back(transform * corner);
    }
    return corners;
}

bool viewArea(Prompter* prompter, const ModelObject* frame, ViewArea& area)
{
    if (!frame)
        return false;
    Ogre::Quaternion turn = frame->getWorldOrientation();
    if (turn.Norm() == 0.0f)
        turn = Ogre::Quaternion::IDENTITY;
    turn = turn.Inverse();
    const Ogre::Vector3 origin = frame->getWorldPosition();
    bool found = false;
    for (const Ogre::Vector3& corner : textCorners(prompter, false))
    {
        const Ogre::Vector3 seen = turn * (corner - origin);
        // One corner at or behind the origin rejects the whole text, since dividing by such a
        // depth would mirror the point or blow it up. `area` may hold earlier corners by then, so
        // use it only when the result is true.
        if (seen.z <= 0.0f)
            return false;
        const float x = seen.x / seen.z;
        const float y = seen.y / seen.z;
        // The first corner seeds all four edges; starting from zeros would stretch the area to the
        // view's centre. A corner seen at (2, 1, 10) gives x = 0.2 and y = 0.1.
        if (!found)
            area = {x, y, x, y};
        area = {std::min(area.left, x), std::min(area.bottom, y), std::max(area.right, x), std::max(area.top, y)};
        found = true;
    }
    return found;
}

bool overlap(const ViewArea& first, const ViewArea& second, float margin)
{
    // The comparisons are strict, so areas that just touch at margin 0 do not overlap. A first
    // right edge of 0.2 reaches a second left edge of 0.25 at margin 0.1, as 0.25 < 0.3.
    return first.left - margin < second.right && second.left < first.right + margin &&
           first.bottom - margin < second.top && second.bottom < first.top + margin;
}
}
