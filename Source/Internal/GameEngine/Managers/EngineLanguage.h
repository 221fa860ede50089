#pragma once
// Texts of the engine layer (names of keys, mouse and joystick inputs, words of the input
// screens) in all eight languages, and the chosen language, kept in
// "..//Configuration//Options//EngineLanguage.xml". Built first at start-up, destroyed last.

#include <OgreUTFString.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

// Hands a font's name and texts to the font builder so the font gets every character they use
// (the overlay manager's addFontCodePoints).
using FontCodePointSink = std::function<void(const std::string& fontName, const std::vector<Ogre::UTFString>& texts)>;

class EngineLanguage
{
public:
    static constexpr int languageCount = 8;
    static constexpr int tableSize = 264;

    static constexpr const char* defaultTextPrefix = "..//Media//Textures//Ads//d_";
    static constexpr const char* defaultSettingsPath = "..//Configuration//Options//EngineLanguage.xml";

    // Loads the eight text tables (text prefix + id + ".png"), then the settings file.
    explicit EngineLanguage(const std::string& textPrefix = defaultTextPrefix,
                            const std::string& settingsPath = defaultSettingsPath);
    EngineLanguage(const EngineLanguage&) = delete;
    EngineLanguage& operator=(const EngineLanguage&) = delete;

    static EngineLanguage* getSingletonPtr();

    // Entry of the current language's table; a blank for an index outside the table.
    const Ogre::UTFString& getText(int index) const;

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

    int getLanguageId() const { return languageId; }
    // An id outside 0 to 7 selects language 0.
    void setLanguageId(int id);
    const std::string& getFontName() const { return fontNames[languageId]; }
    const std::string& getFontName(int id) const;
    const std::vector<Ogre::UTFString>& getTable(int id) const;

    // Hands every text of each "MultiLanguage" language to the sink.
    void addMultiLanguageGlyphs(const FontCodePointSink& sink) const;

    // Reads or writes the settings file; a missing or invalid file keeps the current value.
    void load();
    bool save() const;

    void loadTextTable(int id);

private:
    const Ogre::UTFString* rangeText(int first, int count, int index) const;

    int languageId = 0;
    std::array<std::string, languageCount> fontNames;
    std::array<std::string, languageCount> textFiles;
    std::array<std::vector<Ogre::UTFString>, languageCount> tables;
    std::string settingsPath;
};
