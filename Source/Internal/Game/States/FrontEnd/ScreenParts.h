#pragma once
// Small pieces the stage select, ranking, name entry, story load and selection screens share:
// weighted scores, star captions, colours at a brightness, texts hung on an anchor model and
// recolouring a model except some of its materials. Logic thread only.

#include <OgreColourValue.h>
#include <OgreUTFString.h>
#include <OgreVector.h>

#include <cstdint>
#include <string>
#include <vector>

class ModelObject;
class TextPair;

namespace ScreenParts
{
// A score weighted by its difficulty: twice at difficulty 2, four times at 3, once at any other.
// A product that does not fit 64 bits gives the largest number of the score's sign.
int64_t weightedScore(int64_t score, int difficulty);
// The stage select's multiplier for the score manager's difficulty index (same weights).
int64_t difficultyWeight(int difficulty);

// The stage select's stars for the best progress: "" for 0 (or less), "*" to "*****" followed by a
// blank for 1 to 5, "*." + n + " " above.
std::string progressStars(int progress);
// The story load screen's star line for a backup's ZIZIR value: " " for 0, 1 to 5 asterisks and
// four line feeds, any other value as its decimal text + "*." and four line feeds.
std::string slotStars(int zizir);

// The colour at a brightness (scaleColourToBrightness on a copy).
Ogre::ColourValue atBrightness(Ogre::ColourValue colour, float brightness);
// The colour with red, green and blue halved, alpha kept.
Ogre::ColourValue halved(const Ogre::ColourValue& colour);

// The session's main colour, and the overlay texts' colour at brightness 1.
void setMainColour(const Ogre::ColourValue& colour);
// The scene lights' colour for a scene colour: 0.8 of it plus 0.2 white, opaque.
Ogre::ColourValue lightsColour(const Ogre::ColourValue& colour);

// True when the graphics manager has a scene to build on (false in headless runs).
bool sceneAvailable();

// A text pair on the anchor's node with its offset and alignment; null without a scene.
TextPair* makeText(const Ogre::UTFString& caption, const std::string& font, float height,
                   const Ogre::ColourValue& colour, const Ogre::ColourValue& rimColour, ModelObject* anchor,
                   const Ogre::Vector3& offset, int horizontal, int vertical);
// Takes the pair's texts off their node and deletes it.
void deleteText(TextPair*& pair);
// The main text's colour times 0.6, alpha kept as given.
void setTextColour(TextPair* pair, const Ogre::ColourValue& colour);

// Sets diffuse, self-illumination and ambient colours on every material of the model whose name
// contains none of the excluded parts (a colour of all zeros leaves that colour as it was).
void setColoursExcept(ModelObject* model, const Ogre::ColourValue& diffuse, const Ogre::ColourValue& emissive,
                      const Ogre::ColourValue& ambient, const std::vector<std::string>& excluded);
}
