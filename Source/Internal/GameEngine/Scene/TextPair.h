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

    MovableText* main = nullptr;
    MovableText* second = nullptr; // null without rim copy
};
