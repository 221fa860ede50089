/*
 * Builds one or two MovableText objects from the same caption and font, and passes later changes
 * of caption, height, offset, alignment and alpha to both, so that the rim copy keeps matching the
 * main text. The second pointer stays null without a rim, which is why the loops test each
 * pointer. A new caption or height is laid out at once, unless ModelObject reports that scene
 * changes are deferred; then just the setter runs here. The texts hang on no scene node until
 * attachTo is called with a model that has one.
 */
#include "GameEngine/Scene/TextPair.h"

#include "GameEngine/Scene/ModelObject.h"
#include "GameEngine/Scene/MovableText.h"

#include <OgreSceneNode.h>

TextPair::TextPair(const Ogre::UTFString& caption, const std::string& fontName, const std::string& schemeName,
                   float characterHeight, const Ogre::ColourValue& mainColour, const Ogre::ColourValue& rimColour)
{
    // All four channels are compared, so an opaque black rim (0, 0, 0, 1) still gets its copy.
    if (rimColour != Ogre::ColourValue(0, 0, 0, 0))
    {
        second = new MovableText(caption, fontName, schemeName, characterHeight, rimColour, true);
        second->setRenderQueueGroupAndPriority(MovableText::renderQueueGroup, MovableText::rimPriority);
        second->setCaption(second->getCaption()); // marks a rebuild
    }
    main = new MovableText(caption, fontName, schemeName, characterHeight, mainColour, false);
    main->setRenderQueueGroupAndPriority(MovableText::renderQueueGroup, MovableText::mainPriority);
    main->setCaption(main->getCaption());
}

TextPair::~TextPair()
{
    delete second;
    delete main;
}

void TextPair::setCaption(const Ogre::UTFString& text)
{
    if (text.empty())
        return;
    // Laid out at once: a text is only queued for drawing while its bounds lie in view, and
    // bounds come from the layout, so a text that started blank would otherwise never show.
    for (MovableText* text3d : {main, second})
        if (text3d && text3d->getCaption() != text)
        {
            text3d->setCaption(text);
            // The layout changes what the render thread reads while it draws: only while idle.
            if (!ModelObject::sceneChangesDeferred())
                text3d->updateGeometry();
        }
}

void TextPair::setTextAlignment(int horizontal, int vertical)
{
    for (MovableText* text : {main, second})
        if (text)
            text->setTextAlignment(horizontal, vertical);
}

void TextPair::setCharacterHeight(float height)
{
    for (MovableText* text : {main, second})
        if (text)
        {
            // The same rule as in setCaption: the glyph layout depends on the height, and is
            // renewed here only while scene changes are not deferred.
            text->setCharacterHeight(height);
            if (!ModelObject::sceneChangesDeferred())
                text->updateGeometry();
        }
}

void TextPair::setOffset(const Ogre::Vector3& offset)
{
    for (MovableText* text : {main, second})
        if (text)
            text->setOffset(offset);
}

void TextPair::setAlpha(float alpha)
{
    for (MovableText* text : {main, second})
        if (text)
        {
            // The colour is read from each text separately because main and rim differ; only the
            // alpha is replaced.
            Ogre::ColourValue colour = text->getColour();
            colour.a = alpha;
            text->setColour(colour, 1.0f);
        }
}

void TextPair::disableCameraFacing()
{
    for (MovableText* text : {main, second})
        if (text)
            text->disableCameraFacing();
}

int TextPair::renderQueueGroupOf(int layer)
{
    switch (layer)
    {
    case 0: return 0;
    case 1: return 5;
    case 4: return 60;
    case 5: return 70;
    case 6: return 75;
    case 8: return 80;
    case 9: return 90;
    case 10: return 95;
    case 11: return 100;
    case 12: return 101;
    case 13: return 105;
    default: return 50;
    }
}

void TextPair::setRenderLayer(MovableText* text, int layer, int priority)
{
    if (!text)
        return;
    // Replaces the group and priority given in the constructor. It acts on one text, so a caller
    // moving a whole pair calls it for both and chooses priorities that keep the rim behind.
    text->setRenderQueueGroupAndPriority(static_cast<Ogre::uint8>(renderQueueGroupOf(layer)),
                                         static_cast<Ogre::ushort>(priority));
}

void TextPair::attachTo(ModelObject* model)
{
    Ogre::SceneNode* node = model ? model->getNode() : nullptr;
    if (!node)
        return;
    // Ogre refuses to attach an object that already has a parent, so a text that hangs on a node
    // stays there, and a repeated call changes nothing.
    for (MovableText* text : {main, second})
        if (text && !text->getParentSceneNode())
            node->attachObject(text);
}

void TextPair::fixOffsets(int)
{
    for (MovableText* text : {main, second})
        if (text)
        {
            text->setOffset(text->getOffset());
            text->updateGeometry();
        }
}
