#include "GameEngine/Scene/TextPair.h"

#include "GameEngine/Scene/MovableText.h"

TextPair::TextPair(const Ogre::UTFString& caption, const std::string& fontName, const std::string& schemeName,
                   float characterHeight, const Ogre::ColourValue& mainColour, const Ogre::ColourValue& rimColour)
{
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
    for (MovableText* text3d : {main, second})
        if (text3d && text3d->getCaption() != text)
        {
            text3d->setCaption(text);
            // Laid out at once: a text whose node holds nothing else is culled by its bounds,
            // which only a layout gives it.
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
            text->setCharacterHeight(height);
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
