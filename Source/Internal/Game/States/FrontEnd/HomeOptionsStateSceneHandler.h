#pragma once
// The options sub-menu (state 11): four rows between two translucent rings. Row 0 switches the
// engine and game languages at once (languages 0 to 6) and rebuilds the menu in the new language
// after a white flash; rows 1 and 2 browse every text of the engine and game text tables; the
// exit row (with its yes/no question) reloads the input profile, dropping unsaved binding
// changes, and returns to the state the screen was entered from. Language changes made here are
// not saved. The menu's back action highlights the exit row and asks its question.
//
// Logic thread only.

#include "Game/States/FrontEnd/MenuScreen.h"

#include <OgreUTFString.h>

#include <vector>

class HomeOptionsStateSceneHandler : public MenuScreen
{
public:
    enum Row
    {
        LanguageRow = 0,
        EngineTextRow = 1,
        GameTextRow = 2,
        ExitRow = 3,
        rowCount = 4
    };
    static constexpr int offeredLanguages = 7;

    HomeOptionsStateSceneHandler();

    void handleInput() override;
    // The game's back key is not taken here; the exit row leaves.
    void onBack() override {}

    // (Re)builds the menu in the current language; rows 0 to 2 keep their values. At the first
    // build row 0 shows the language in use (up to language 6).
    void buildMenu();
    // The values of a row listing a text table: every entry of the table, in order.
    static std::vector<Ogre::UTFString> tableValues(const std::vector<Ogre::UTFString>& table);
    // The state the exit row returns to: the state before this one, or the home state when that
    // state has no screen of its own.
    static int returnStateOf(int previousState, int homeState);

protected:
    void enterStep() override { enterMenuFixed(); }
    bool leavesOnValueChange() const override { return true; }
    bool choiceLeavesScreen() const override { return choice == ExitRow; }
    void refreshStep() override { buildMenu(); }
    void requestNextState() override;

private:
    void placeRings();
};
