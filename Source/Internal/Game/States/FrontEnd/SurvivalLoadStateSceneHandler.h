#pragma once
// The survival load menu (state 9, also the game's second return state): score attack (the
// level selection, 37), rankings (22) or back home, between two slowly turning rings. Back, from
// the menu or the game's back key, leads home too.
//
// Logic thread only.

#include "Game/States/FrontEnd/MenuScreen.h"

class SurvivalLoadStateSceneHandler : public MenuScreen
{
public:
    static constexpr int musicTrack = 13;

    SurvivalLoadStateSceneHandler();

    void onBack() override { onBackHome(); }

    // The state a choice leads to: 1 score attack (37), 2 rankings (22), 3 the home state; any
    // other choice the home state as well.
    static int nextStateOf(int choice, int homeState);

protected:
    // The choice is 1, 2 or 3 for the entries 0, 1 and 2.
    void onSelectionChanged() override;
    void requestNextState() override;
};
