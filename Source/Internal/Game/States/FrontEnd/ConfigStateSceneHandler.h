#pragma once
// The options screen (state 10): ten entries in an options menu. The controls entry leads to the
// controls screen (12), exit to the home state; the eight rows between (full screen, resolution,
// glow, visual style, quality, music, master volume, language) apply a changed value at once
// and save the settings file it belongs to: "Graphics.xml", "Sound.xml", or both language files.
// The compositors are made at start-up only: without them glow, visual style and quality offer
// the same values marked for the next start, and a choice writes "Graphics.xml" so that the next
// start makes the compositors (or, back at the compositor-less values, does not).
//
// A file that cannot be written keeps the change applied but unsaved: the screen says so on the
// menu and in the log (naming the file) and writes it again with the next change and when the
// player leaves the screen.
//
// The language row lists only the enabled languages, so its row index and the language id
// differ once a language before the chosen one is disabled; the screen maps them both ways.

#include "Game/States/FrontEnd/MenuScreen.h"

#include <array>
#include <string>
#include <vector>

struct GraphicsSettings;

class ConfigStateSceneHandler : public MenuScreen
{
public:
    enum Entry
    {
        Controls = 0,
        FullScreen = 1,
        Resolution = 2,
        Glow = 3,
        VisualStyle = 4,
        Quality = 5,
        Music = 6,
        MasterVolume = 7,
        Language = 8,
        Exit = 9,
        entryCount = 10
    };
    // The settings files, in the order the unsaved marks are kept.
    enum SettingsFile
    {
        GraphicsFile = 0,
        SoundFile = 1,
        EngineLanguageFile = 2,
        GameLanguageFile = 3,
        settingsFileCount = 4
    };
    // Game-language text shown when a file could not be written.
    static constexpr int notSavedText = 452;

    ConfigStateSceneHandler();

    void handleInput() override;
    void onBack() override { onBackHome(); }

    // (Re)builds the menu in the current language, keeping the selected entry.
    void buildMenu();
    // Applies the menu's value of an entry and saves its file; true when the shown language
    // changed (the menu must be rebuilt). Entries without a setting do nothing.
    bool applyEntry(int entry);
    // The settings files changed but not yet written.
    bool isUnsaved(int file) const { return unsaved[static_cast<size_t>(file)]; }
    // The language row's row index for a language id (0 when it is not listed) and back
    // (-1 for a row past the list).
    int rowOfLanguage(int languageId) const;
    int languageOfRow(int row) const;
    // Whether the compositor settings ask for more than the compositor-less look (glow 0,
    // quality 1, style 0, what a start without compositors sets): written without compositors,
    // such settings make the next start create them.
    static bool wantsCompositors(const GraphicsSettings& settings);

protected:
    void enterStep() override { enterMenuFixed(); }
    void refreshStep() override { buildMenu(); }
    bool choiceLeavesScreen() const override { return choice == Controls || choice == Exit; }
    void requestNextState() override;
    bool leavesOnValueChange() const override { return true; }

private:
    // Writes one file; a failure marks it unsaved, logs its path and tells the player.
    void save(SettingsFile file);
    // Writes again every file still marked unsaved.
    void saveUnsaved();
    // Keeps the shown value of a row in step with a setting the graphics keys changed.
    void stepShownValue(int entry);

    std::vector<int> languageIds; // the language id of each row of the language entry
    std::array<bool, settingsFileCount> unsaved{};
};
