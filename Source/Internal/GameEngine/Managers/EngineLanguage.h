#pragma once
// Texts of the engine layer (names of keys, mouse and joystick inputs, words of the input
// screens) in all eight languages, and the chosen language, kept in
// "..//Configuration//Options//EngineLanguage.xml". Built first at start-up, destroyed last.

#include "GameEngine/Managers/LanguageTexts.h"

#include <OgreUTFString.h>

#include <string>

class EngineLanguage : public LanguageTexts
{
public:
    static constexpr int tableSize = 264;

    static constexpr const char* defaultTextPrefix = "..//Media//Textures//Ads//d_";
    static constexpr const char* defaultSettingsPath = "..//Configuration//Options//EngineLanguage.xml";

    // Loads the eight text tables (text prefix + id + ".png"), then the settings file.
    explicit EngineLanguage(const std::string& textPrefix = defaultTextPrefix,
                            const std::string& settingsPath = defaultSettingsPath);

    static EngineLanguage* getSingletonPtr();

    // Input names; null for a code or index without a name.
    const Ogre::UTFString* getKeyText(int code) const;
    const Ogre::UTFString* getMouseButtonText(int index) const;
    const Ogre::UTFString* getJoystickButtonText(int index) const;
    const Ogre::UTFString* getMouseAxisText(int index) const;
    const Ogre::UTFString* getJoystickAxisText(int index) const;
    const Ogre::UTFString* getJoystickPovText(int index) const;
    const Ogre::UTFString* getJoystickSliderText(int index) const;

    // Table index of a keyboard key code, -1 when the key has no name.
    static int keyTextIndex(int code);

private:
    const Ogre::UTFString* rangeText(int first, int count, int index) const;
};
