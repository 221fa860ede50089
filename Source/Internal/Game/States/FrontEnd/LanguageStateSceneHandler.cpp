/*
 * Offers one menu row per language and applies the confirmed one to both the engine and the game
 * texts. The row index is also the language id, from building the rows through preselecting the
 * current one to applying the choice. The base class runs the phases; requestNextState saves the
 * choice and then asks for the next state.
 */
#include "Game/States/FrontEnd/LanguageStateSceneHandler.h"

#include "Game/Presentation/MenuSelector.h"
#include "Game/States/FrontEnd/ScreenSetUp.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Managers/EngineLanguage.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/SoundManager.h"

#include <algorithm>
#include <string>
#include <vector>

LanguageStateSceneHandler::LanguageStateSceneHandler()
{
    ScreenSetUp::tintAltarLight();
    ScreenSetUp::addBareRig("HomeStateSceneHandler", Ogre::Vector3(0.0f, 0.0f, -5.0f));

    const GameLanguage* language = Singleton<GameLanguage>::instance;
    std::vector<Ogre::UTFString> captions;
    std::vector<std::vector<Ogre::UTFString>> values;
    std::vector<std::string> rowFonts;
    // Row index i shows game text 1 + i, so language 0 uses text 1. Each row has its own caption
    // as its single value, leaving nothing to browse sideways.
    for (int index = 0; index < languageCount; ++index)
    {
        captions.push_back(ScreenSteps::gameText(1 + index, "?"));
        values.push_back({captions.back()});
        // Each name in the font of its own language: the multi-language font has no Latin
        // letters, so the Latin names would not show in it.
        rowFonts.push_back(language ? language->getFontName(index) : std::string("Latin"));
    }
    setMenu(new MenuSelector(0.4f, ScreenSteps::gameFont(), "Glow", nullptr, Ogre::Vector3(0.0f, 0.4f, 0.0f),
                             ScreenSetUp::playerColour(), Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.0f), captions,
                             std::vector<Ogre::UTFString>(languageCount), std::vector<std::string>(languageCount),
                             std::vector<bool>(languageCount, false), 0.6f, values, rowFonts, Ogre::UTFString(),
                             false, false, false, std::string()));
    menu->setLogName("Language menu");
    menu->open();
    // An id beyond the last row selects the last row; without a language object row 0 is selected.
    menu->setSelectedIndex(std::min(language ? language->getLanguageId() : 0, languageCount - 1));

    phase = MenuPhase::Constructing;
    frameStamp = 0;
    choice = -1;
    ScreenSetUp::makeMenuColourTextures();
    // Taken over from the preselected row, so confirming without moving still applies a language.
    choice = menu->getSelectedIndex();
    phase = MenuPhase::Entering;
    if (SoundManager* sound = Singleton<SoundManager>::instance)
        sound->playMusic(-1, false);
}

// Returns false only when a settings file could not be written. An index out of range changes
// nothing and returns true, and an absent language object is passed over. If the engine's save
// fails, the game's language is still set and saved.
bool LanguageStateSceneHandler::applyLanguage(int index)
{
    if (index < 0 || index >= languageCount)
        return true;
    bool saved = true;
    if (EngineLanguage* engine = Singleton<EngineLanguage>::instance)
    {
        engine->setLanguageId(index);
        if (!engine->save())
        {
            logLine("Language screen: \"" + engine->getSettingsPath() + "\" could not be written", 1);
            saved = false;
        }
    }
    if (GameLanguage* game = Singleton<GameLanguage>::instance)
    {
        game->setLanguageId(index);
        if (!game->save())
        {
            logLine("Language screen: \"" + game->getSettingsPath() + "\" could not be written", 1);
            saved = false;
        }
    }
    logLine("Language screen: language " + std::to_string(index) + (saved ? " saved" : " not saved"), 2);
    return saved;
}

void LanguageStateSceneHandler::requestNextState()
{
    if (!frameHandedOver())
        return;
    if (choice >= 0 && choice < languageCount)
    {
        if (SoundManager* sound = Singleton<SoundManager>::instance)
            sound->playMusic(-1, false);
        applyLanguage(choice);
        // Keeps a repeated call from setting and saving the language again. The request below
        // follows even when saving failed.
        choice = -1;
    }
    ScreenSteps::requestState(nextStateId);
}
