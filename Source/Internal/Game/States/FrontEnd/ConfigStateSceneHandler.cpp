/*
 * Runs the options menu: it fills the rows from the graphics, sound and language managers, and
 * carries a confirmed row back into the manager it belongs to. A confirmed entry arrives as choice
 * in requestNextState, which either leaves the screen or calls applyEntry; that changes the
 * manager, applies the setting and writes its file through save. A write that fails stays marked
 * in unsaved and is tried again before the next entry is applied or the screen is left. The row
 * indices double as option indices, except for languages, where languageIds translates between the
 * two. A changed language asks for a refresh.
 */
#include "Game/States/FrontEnd/ConfigStateSceneHandler.h"

#include "Game/Presentation/MenuSelector.h"
#include "Game/Rules/SessionManager.h"
#include "GameEngine/Foundation/GameClock.h"
#include "GameEngine/Foundation/Singleton.h"
#include "GameEngine/Game.h"
#include "GameEngine/Managers/EngineLanguage.h"
#include "GameEngine/Managers/GameLanguage.h"
#include "GameEngine/Managers/GraphicsManager.h"
#include "GameEngine/Managers/InputManager.h"
#include "GameEngine/Managers/LogManager.h"
#include "GameEngine/Managers/SoundManager.h"
#include "GameEngine/Managers/Subsystems/GraphicsOptions.h"
#include "GameEngine/Managers/Subsystems/OptionEntry.h"
#include "GameEngine/Scene/Scene.h"

#include <algorithm>

namespace
{
// Caption texts of the ten entries, in entry order.
const int captionIds[ConfigStateSceneHandler::entryCount] = {113, 112, 102, 412, 103, 413, 105, 104, 111, 115};
// In the same entry order as captionIds; both must be kept in step with the entry enum. applyEntry
// also uses these names in its log lines, whatever language is shown.
const char* const captionFallbacks[ConfigStateSceneHandler::entryCount] = {
    "Controls", "Display", "Resolution", "Glow", "Visual style", "Quality", "Music", "Master volume", "Language",
    "Back"};
// Indexed by SettingsFile, so the order must match that enum. save() starts from these names for
// its log line and swaps in the full path where the manager offers one.
const char* const fileNames[ConfigStateSceneHandler::settingsFileCount] = {"Graphics.xml", "Sound.xml",
                                                                            "EngineLanguage.xml", "GameLanguage.xml"};

// Keeps the order of the options, so a row's value index can be handed straight back to the
// manager's select call.
std::vector<Ogre::UTFString> textsOf(const std::vector<OptionEntry>& options)
{
    std::vector<Ogre::UTFString> texts;
    for (const OptionEntry& entry : options)
        texts.push_back(Ogre::UTFString(entry.text));
    return texts;
}

std::vector<Ogre::UTFString> textsOf(const std::vector<VideoModeEntry>& modes)
{
    std::vector<Ogre::UTFString> texts;
    for (const VideoModeEntry& mode : modes)
        texts.push_back(Ogre::UTFString(mode.text));
    return texts;
}
}

ConfigStateSceneHandler::ConfigStateSceneHandler()
{
    buildBackdrop("HomeStateSceneHandler");
    buildMenu();
    openMenuScreen(0);
}

// Builds the selector from the managers' present state, both at the start and when there is an
// older menu to replace. Each per-entry list passed to the selector has entryCount items, and a
// row whose manager is missing is left with no values.
void ConfigStateSceneHandler::buildMenu()
{
    // Read before the old menu is let go further down, so that a rebuild returns to the entry the
    // player was on. The first build has no menu and starts at entry 0.
    const int remembered = menu ? menu->getSelectedIndex() : 0;
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    SoundManager* sound = Singleton<SoundManager>::instance;
    const GameLanguage* language = Singleton<GameLanguage>::instance;
    const std::string font = ScreenSteps::gameFont();

    std::vector<Ogre::UTFString> captions;
    for (int entry = 0; entry < entryCount; ++entry)
        captions.push_back(ScreenSteps::gameText(captionIds[entry], captionFallbacks[entry]));
    std::vector<std::string> meshes(entryCount);
    meshes[Controls] = "modecontrols.mesh";
    meshes[Exit] = "modeexit.mesh";

    std::vector<std::vector<Ogre::UTFString>> values(entryCount);
    if (graphics)
    {
        // The option lists are built anew before they are read, because textsOf copies the texts
        // as they stand at that moment.
        graphics->buildFullScreenOptions();
        graphics->buildGlowOptions();
        graphics->buildVisualStyleOptions();
        graphics->buildQualityOptions();
        values[FullScreen] = textsOf(graphics->fullScreenOptions);
        values[Resolution] = textsOf(graphics->videoModes);
        values[Glow] = textsOf(graphics->glowOptions);
        values[VisualStyle] = textsOf(graphics->visualStyleOptions);
        values[Quality] = textsOf(graphics->qualityOptions);
    }
    if (sound)
    {
        sound->fillMusicTexts(values[Music]);
        sound->fillMasterVolumeTexts(values[MasterVolume]);
    }
    // Row n of the language list stands for languageIds[n]. With languages 0, 2 and 5 enabled, row
    // 1 is language 2. This relies on listEnabledLanguages giving its names in rising id order as
    // well; a different order there would make a row select the wrong language.
    languageIds.clear();
    if (language)
    {
        language->listEnabledLanguages(values[Language]);
        for (int id = 0; id < LanguageTexts::languageCount; ++id)
            if (language->isLanguageEnabled(id))
                languageIds.push_back(id);
    }
    std::vector<std::string> rowFonts(entryCount, font);
    rowFonts[Controls] = rowFonts[Resolution] = rowFonts[MasterVolume] = rowFonts[Exit] = "Latin";
    // The language row shows one name at a time, the name of the language in use (a change
    // switches the language and builds the menu again): in that language's font, "MultiLanguage"
    // for the languages written in it, whose names need its glyphs. That font (Droid Sans
    // Fallback) has no Latin letters, so the other languages' names keep the Latin font.
    rowFonts[Language] = font;

    const SessionManager* session = Singleton<SessionManager>::instance;
    const Ogre::ColourValue colour = session ? session->getPlayerColour() : Ogre::ColourValue(0.6f, 0.6f, 1.0f, 1.0f);
    // Lets go of the old selector before the new one is constructed, so the two do not exist side
    // by side. The remembered index was taken from it above.
    setMenu(nullptr);
    setMenu(new MenuSelector(0.4f, font, "Glow", nullptr, Ogre::Vector3(0.0f, 0.0f, 1.5f), colour,
                             Ogre::ColourValue(0.0f, 0.0f, 0.0f, 0.0f), captions,
                             std::vector<Ogre::UTFString>(entryCount), meshes, std::vector<bool>(entryCount, false),
                             0.6f, values, rowFonts, Ogre::UTFString(), true, false, false, std::string()));
    menu->setLogName("Options menu");
    // The controls and back tiles say where they lead (the other entries have no tile).
    menu->labelEntries();
    menu->open();
    if (graphics)
    {
        // The selector was given the texts of the choices but not which one is in force; these
        // calls bring each row to the managers' current setting.
        menu->setRowValue(FullScreen, static_cast<int>(graphics->getFullScreenIndex()));
        menu->setRowValue(Resolution, static_cast<int>(graphics->getResolutionIndex()));
        menu->setRowValue(Glow, static_cast<int>(graphics->getGlowTypeIndex()));
        menu->setRowValue(VisualStyle, static_cast<int>(graphics->getVisualStyleTypeIndex()));
        menu->setRowValue(Quality, static_cast<int>(graphics->getQualityTypeIndex()));
    }
    if (sound)
    {
        menu->setRowValue(Music, static_cast<int>(sound->getMusicEnabledIndex()));
        menu->setRowValue(MasterVolume, static_cast<int>(sound->getMasterVolumeIndex()));
    }
    if (language)
        menu->setRowValue(Language, rowOfLanguage(language->getLanguageId()));
    // Comes last, when the new menu is open and its rows hold their values.
    menu->setSelectedIndex(remembered);
}

// True when a setting differs from the look that needs no compositors: glow 0, quality 1 and
// visual style 0. Quality 0 therefore counts as a wish for compositors just as quality 2 does.
bool ConfigStateSceneHandler::wantsCompositors(const GraphicsSettings& settings)
{
    return settings.glowType != 0 || settings.qualityType != 1 || settings.visualStyleType != 0;
}

// The reverse of languageOfRow. A language that is not enabled has no row and shows as row 0.
int ConfigStateSceneHandler::rowOfLanguage(int languageId) const
{
    const auto found = std::find(languageIds.begin(), languageIds.end(), languageId);
    return found == languageIds.end() ? 0 : static_cast<int>(found - languageIds.begin());
}

// Gives -1 for a row outside the list, which also covers an empty list; applyEntry takes a
// negative id as nothing to do.
int ConfigStateSceneHandler::languageOfRow(int row) const
{
    return row >= 0 && row < static_cast<int>(languageIds.size()) ? languageIds[static_cast<size_t>(row)] : -1;
}

void ConfigStateSceneHandler::handleInput()
{
    if (isInputLocked() || phase != MenuPhase::Running || !menu)
        return;
    // The graphics keys change their setting in the graphics manager's own key handling; the
    // screen only keeps its rows in step.
    const GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    // Without a compositor controller the graphics keys move no rows here, and input goes straight
    // to the common menu handling.
    if (graphics && graphics->compositorController)
    {
        int entry = -1;
        // One key is followed per call, with glow ahead of visual style and visual style ahead of
        // quality when several are pressed together.
        if (ScreenSteps::isActionPressed(InputManager::graphicsKeyFirstAction))
            entry = Glow;
        else if (ScreenSteps::isActionPressed(InputManager::graphicsKeyFirstAction + 1))
            entry = VisualStyle;
        else if (ScreenSteps::isActionPressed(InputManager::graphicsKeyFirstAction + 2))
            entry = Quality;
        if (entry >= 0)
        {
            // The selection moves to the changed row. The return below keeps the menu's own
            // handling from acting on input in the same call.
            menu->setSelectedIndex(entry);
            stepShownValue(entry);
            onSelectionChanged();
            return;
        }
    }
    MenuScreen::handleInput();
}

void ConfigStateSceneHandler::stepShownValue(int entry)
{
    // A row without values has nothing to step to.
    const int count = menu->getRowValueCount(entry);
    // Steps to the next value and wraps: with three values, 2 goes to (2 + 1) % 3 = 0. The row
    // matches the real setting only as long as the graphics manager's key handling steps in the
    // same way. The count test also prevents a modulo by zero.
    if (count > 0)
        menu->setRowValue(entry, (menu->getEntryValue(entry) + 1) % count);
}

// Acts on the confirmed entry once the frame has been handed over, and on a render step if there
// is a clock. Controls and Exit leave the screen; any other entry stays, going back to Running or
// on to Refreshing.
void ConfigStateSceneHandler::requestNextState()
{
    const GameClock* clock = Singleton<GameClock>::instance;
    if ((clock && !clock->renderStep) || !frameHandedOver())
        return;
    switch (choice)
    {
    case Controls:
        // A last try for files that failed earlier. The screen is left whether or not it succeeds.
        saveUnsaved();
        ScreenSteps::requestState(GameState::controls);
        return;
    case Exit:
        saveUnsaved();
        onBackHome();
        return;
    default:
        // applyEntry returns true just for a changed language, the one change after which the
        // texts already in the menu are out of date.
        phase = applyEntry(choice) ? MenuPhase::Refreshing : MenuPhase::Running;
        return;
    }
}

// Carries the shown value of one row into its manager and saves it. The result says whether the
// menu must be refreshed, not whether the change worked: a missing manager and a successful
// graphics or sound change both return false.
bool ConfigStateSceneHandler::applyEntry(int entry)
{
    if (!menu || entry <= Controls || entry >= Exit)
        return false;
    // Earlier failed writes are tried before the new change, even if this entry then turns out to
    // change nothing.
    saveUnsaved();
    const size_t v = static_cast<size_t>(menu->getEntryValue(entry));
    GraphicsManager* graphics = Singleton<GraphicsManager>::instance;
    if (entry >= FullScreen && entry <= Quality)
    {
        if (!graphics)
            return false;
        // This must be a copy: the select calls change graphics->settings in place, and a
        // reference would show the new values on both sides of the comparison. after can be a
        // reference because it is read once the selection is done.
        const GraphicsSettings before = graphics->settings;
        switch (entry)
        {
        case FullScreen:
            graphics->selectFullScreen(v);
            break;
        case Resolution:
            graphics->selectResolution(v);
            break;
        case Glow:
            graphics->selectGlowType(v);
            break;
        case VisualStyle:
            graphics->selectVisualStyleType(v);
            break;
        default:
            graphics->selectQualityType(v);
            break;
        }
        const GraphicsSettings& after = graphics->settings;
        const bool compositorRow = entry == Glow || entry == VisualStyle || entry == Quality;
        if (compositorRow && !after.hasCompositors)
            logLine(std::string("Options: ") + captionFallbacks[entry] + " set to \"" +
                        menu->getRowValueText(entry).asUTF8() + "\" for the next start (compositors " +
                        (wantsCompositors(after) ? "on" : "off") + " then)",
                    2);
        // Confirming the value already in force applies and writes nothing, though the flash below
        // still answers the press. A new kind of graphics row needs its field added here, or its
        // change would be neither applied nor saved.
        const bool changed = before.isFullScreen != after.isFullScreen || before.resolutionX != after.resolutionX ||
                             before.resolutionY != after.resolutionY || before.glowType != after.glowType ||
                             before.visualStyleType != after.visualStyleType ||
                             before.qualityType != after.qualityType;
        if (changed)
        {
            // The window and the compositors belong to the frame the render thread may be drawing.
            graphics->syncWithRenderThread();
            graphics->applySettings();
            save(GraphicsFile);
        }
        ScreenSteps::flash();
        return false;
    }
    if (entry == Music || entry == MasterVolume)
    {
        SoundManager* sound = Singleton<SoundManager>::instance;
        if (!sound)
            return false;
        if (entry == Music)
            sound->selectMusicEnabled(static_cast<unsigned>(v));
        else
            sound->selectMasterVolume(static_cast<unsigned>(v));
        // Sound has no check for a real change as graphics has: each confirmation applies the
        // volumes and writes the file, even with the same value.
        sound->applyVolumeSettings();
        save(SoundFile);
        logLine(std::string("Options: ") + (entry == Music ? "music" : "master volume") + " set to \"" +
                    menu->getRowValueText(entry).asUTF8() + "\"",
                2);
        return false;
    }
    // The language row: the row index names an enabled language, not the language id.
    GameLanguage* gameLanguage = Singleton<GameLanguage>::instance;
    EngineLanguage* engineLanguage = Singleton<EngineLanguage>::instance;
    // With languages 0, 2 and 5 enabled, row 2 gives id 5. The index v must not be passed to
    // setLanguageId itself.
    const int id = languageOfRow(static_cast<int>(v));
    if (!gameLanguage || id < 0)
        return false;
    // Taken before the ids are set; afterwards the comparison would find them equal and the menu
    // would keep its old texts.
    const bool changed = gameLanguage->getLanguageId() != id;
    if (engineLanguage)
        engineLanguage->setLanguageId(id);
    gameLanguage->setLanguageId(id);
    // The engine's and the game's language live in separate files, each with its own unsaved mark,
    // so one can fail and be retried without the other.
    if (engineLanguage)
        save(EngineLanguageFile);
    save(GameLanguageFile);
    ScreenSteps::flash();
    return changed;
}

void ConfigStateSceneHandler::save(SettingsFile file)
{
    // Stays false when the manager is missing, so that case is marked and reported like a failed
    // write.
    bool written = false;
    std::string path = fileNames[file];
    switch (file)
    {
    case GraphicsFile:
        if (const GraphicsManager* graphics = Singleton<GraphicsManager>::instance)
        {
            // Written here rather than through the graphics manager's save, which only logs a
            // failure: the screen has to know whether the file holds the change. The compositors
            // are made at start-up only: without them the three compositor rows choose for the
            // next start, which makes them when any of the rows asks for more than the
            // compositor-less look.
            path = graphics->settingsPath;
            // Works on a copy, so the running settings keep telling what this run has. If the run
            // has no compositors and glow is set to 1, the file says they are wanted while the
            // running flag stays false. Because of the or, a flag that is already true is not
            // cleared here.
            GraphicsSettings file = graphics->settings;
            file.hasCompositors = file.hasCompositors || wantsCompositors(file);
            written = GraphicsOptions::writeSettings(file, path);
        }
        break;
    case SoundFile:
        if (const SoundManager* sound = Singleton<SoundManager>::instance)
        {
            written = sound->saveSettings();
        }
        break;
    case EngineLanguageFile:
        if (const EngineLanguage* language = Singleton<EngineLanguage>::instance)
        {
            path = language->getSettingsPath();
            written = language->save();
        }
        break;
    default:
        if (const GameLanguage* language = Singleton<GameLanguage>::instance)
        {
            path = language->getSettingsPath();
            written = language->save();
        }
        break;
    }
    // Set and cleared in this one place, so a successful retry also ends the retries for that
    // file.
    unsaved[file] = !written;
    if (written)
        return;
    logLine("Options: \"" + path + "\" could not be written; the change is applied but not saved", 1);
    // The message is for the player and needs an open menu; the log line above is written either
    // way.
    if (menu)
        menu->showMessage(ScreenSteps::gameText(notSavedText, "Not saved"));
}

// Goes through the files in enum order and writes just the marked ones, with the managers'
// settings of this moment and not those of the failed try. A file that fails again keeps its mark
// and shows the message again.
void ConfigStateSceneHandler::saveUnsaved()
{
    for (int file = 0; file < settingsFileCount; ++file)
        if (unsaved[static_cast<size_t>(file)])
            save(static_cast<SettingsFile>(file));
}
