/*
 * Turns input codes and indexes into pointers to their names in the text table of the chosen
 * language. Keyboard codes have gaps, so they pass through a lookup array; the other inputs are
 * numbered without gaps and share one range check. The ranges follow each other without holes from
 * index 5 to 217, so a changed count shifts the ranges after it. A returned pointer belongs to the
 * language chosen at the time of the call.
 */
#include "GameEngine/Managers/EngineLanguage.h"

#include "GameEngine/Foundation/Singleton.h"

namespace
{
// Table ranges of the input names.
constexpr int firstKeyIndex = 5;
constexpr int firstMouseButtonIndex = 150;
constexpr int firstJoystickButtonIndex = 158;
constexpr int firstMouseAxisIndex = 184;
constexpr int firstJoystickAxisIndex = 194;
constexpr int firstPovIndex = 204;
constexpr int firstSliderIndex = 208;

constexpr int keyCodeCount = 256;

// Key codes above 83 that have a name, in table order from index 89 on.
constexpr int namedHighKeyCodes[] = {86,  87,  88,  100, 101, 102, 112, 115, 121, 123, 125, 126, 141, 144, 145, 146,
                                     147, 148, 149, 150, 151, 153, 156, 157, 160, 161, 162, 164, 174, 176, 178, 179,
                                     181, 183, 184, 197, 199, 200, 201, 203, 205, 207, 208, 209, 210, 211, 219, 220,
                                     221, 222, 223, 227, 229, 230, 231, 232, 233, 234, 235, 236, 237};
// One more code would run into index 150, the first mouse button name.
static_assert(sizeof(namedHighKeyCodes) / sizeof(int) == 61, "indexes 89 to 149");

struct KeyIndexTable
{
    int index[keyCodeCount];
    KeyIndexTable()
    {
        for (int& i : index)
            i = -1;
        for (int code = 0; code <= 83; ++code)
            index[code] = firstKeyIndex + code;
        // Codes 0 to 83 fill indexes 5 to 88, so this starts at 89: code 86 gets 89, code 100 gets
        // 92 and code 237 gets 149. Codes 84 and 85 are in neither group and keep -1.
        int next = firstKeyIndex + 84;
        for (int code : namedHighKeyCodes)
            index[code] = next++;
    }
};
}

EngineLanguage::EngineLanguage(const std::string& textPrefix, const std::string& settingsPath)
    : LanguageTexts(textPrefix, tableSize, settingsPath, "ENGINELANGUAGE", false)
{
    load();
}

EngineLanguage* EngineLanguage::getSingletonPtr() { return Singleton<EngineLanguage>::instance; }

int EngineLanguage::keyTextIndex(int code)
{
    static const KeyIndexTable keys;
    if (code < 0 || code >= keyCodeCount)
        return -1;
    return keys.index[code];
}

const Ogre::UTFString* EngineLanguage::getKeyText(int code) const
{
    const int index = keyTextIndex(code);
    return index < 0 ? nullptr : &tables[settings.languageId][index];
}

const Ogre::UTFString* EngineLanguage::rangeText(int first, int count, int index) const
{
    // The range's own count is the limit, so an index cannot spill into the next range: joystick
    // button 25 gives entry 183, while 26 gives null instead of the first mouse axis at 184.
    if (index < 0 || index >= count)
        return nullptr;
    return &tables[settings.languageId][first + index];
}

const Ogre::UTFString* EngineLanguage::getMouseButtonText(int index) const
{
    return rangeText(firstMouseButtonIndex, 8, index);
}

const Ogre::UTFString* EngineLanguage::getJoystickButtonText(int index) const
{
    return rangeText(firstJoystickButtonIndex, 26, index);
}

const Ogre::UTFString* EngineLanguage::getMouseAxisText(int index) const
{
    return rangeText(firstMouseAxisIndex, 10, index);
}

const Ogre::UTFString* EngineLanguage::getJoystickAxisText(int index) const
{
    return rangeText(firstJoystickAxisIndex, 10, index);
}

const Ogre::UTFString* EngineLanguage::getJoystickPovText(int index) const
{
    return rangeText(firstPovIndex, 4, index);
}

const Ogre::UTFString* EngineLanguage::getJoystickSliderText(int index) const
{
    return rangeText(firstSliderIndex, 10, index);
}
