#pragma once
// The language screen (state 1): the eight languages' names in an options-form menu. A choice
// fades out, then sets both the engine and the game language to it, saves both language files
// and leads to the maker's splash (state 2). The menu's back action ends the program.
//
// Logic thread only.

#include "Game/States/FrontEnd/MenuScreen.h"

class LanguageStateSceneHandler : public MenuScreen
{
public:
    static constexpr int languageCount = 8;
    static constexpr int nextStateId = 2;

    LanguageStateSceneHandler();

    void onBack() override { onBackQuit(); }

    // Sets both languages to the index and saves both files (each written whole or not at all);
    // false when a file could not be written (the log names it). An index outside 0 to 7
    // changes nothing.
    static bool applyLanguage(int index);

protected:
    void enterStep() override { enterMenuFixed(); }
    void requestNextState() override;
};
