#pragma once
// A 3D text with an optional second copy of the same caption in a second colour, drawn just
// behind it with its glyphs sampled slightly offset, which gives the text a coloured rim. The
// pair owns both texts; detach them from their node before deleting the pair.

#include <OgreColourValue.h>
#include <OgreVector.h>

#include <string>

namespace Ogre
{
class UTFString;
}

class ModelObject;
class MovableText;

class TextPair
{
public:
    // An all-zero rim colour makes a pair without rim copy.
    TextPair(const Ogre::UTFString& caption, const std::string& fontName, const std::string& schemeName,
             float characterHeight, const Ogre::ColourValue& mainColour, const Ogre::ColourValue& rimColour);
    virtual ~TextPair();
    TextPair(const TextPair&) = delete;
    TextPair& operator=(const TextPair&) = delete;

    // An empty text is never set (blank a pair with " ").
    void setCaption(const Ogre::UTFString& text);
    void setTextAlignment(int horizontal, int vertical);
    void setCharacterHeight(float height);
    void setOffset(const Ogre::Vector3& offset);
    // Each text keeps its red, green and blue.
    void setAlpha(float alpha);
    void disableCameraFacing();
    // The render-queue group of a layer code (0 -> 0, 1 -> 5, 4 -> 60, 5 -> 70, 6 -> 75, 8 -> 80,
    // 9 -> 90, 10 -> 95, 11 -> 100, 12 -> 101, 13 -> 105, any other 50) and the priority, on one
    // text.
    static void setRenderLayer(MovableText* text, int layer, int priority);
    static int renderQueueGroupOf(int layer);
    // Both texts hang on the model's scene node (nothing without one).
    void attachTo(ModelObject* model);
    // Each text's offset applied again and its layout renewed.
    void fixOffsets(int ignored);

    MovableText* main = nullptr;
    MovableText* second = nullptr; // null without rim copy
};
