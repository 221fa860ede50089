#pragma once
// The colours of the texts the front end and the HUD type: one rule for both, so a player colour
// that reads on one screen reads on every screen, and the measure that rule is held to.

#include <OgreColourValue.h>

// A text shows 0.6 of the colour it is given (the glow compositor, when switched on, brightens
// it). The colour to give a text for a tint: the tint's hue at full brightness, lifted 0.6 of the
// way to white, so that it shows that colour. Any hue then shows at 8:1 or more on black (a pure
// blue, the darkest, at about 8:1, where the blue alone stays near 2:1). Alpha is kept.
Ogre::ColourValue readableTextColour(const Ogre::ColourValue& tint);

// The colour a mark shows that takes the colour it is given as it is (a menu's arrows, lit by
// their own glow): what a text in readableTextColour shows, the tint's hue lifted 0.6 of the way
// to white, so marks and texts of one tint read alike (a pure blue at about 8:1 on black).
Ogre::ColourValue readableMarkColour(const Ogre::ColourValue& tint);

// The same for small print (a menu's heading at a third of the entries' height, with the edition
// lines under it, and the HUD's texts, which may stand over a lit planet): its strokes are so
// thin that they show still less of their core colour, so the hue is lifted 0.8 of the way to
// white (a pure blue then shows at about 13:1 on black).
Ogre::ColourValue finePrintColour(const Ogre::ColourValue& tint);

// The same for a text that stands back from the screen's main texts (a page's counter, a
// heading's second line): half way between the readable colour and the tint's hue, still 4.5:1
// or more on black.
Ogre::ColourValue quietTextColour(const Ogre::ColourValue& tint);

// The relative luminance of a colour's red, green and blue taken as sRGB (0 black, 1 white),
// and the contrast ratio of two colours by it (1 to 21; 4.5 is the least a text of ordinary
// size needs against what stands behind it).
float relativeLuminance(const Ogre::ColourValue& colour);
float contrastRatio(const Ogre::ColourValue& first, const Ogre::ColourValue& second);
