#pragma once
// The difficulty screen (state 14): before a new story game the player picks easy, medium, hard
// or ultimate. Every entry asks the yes/no question first; a yes stores the choice in the score
// manager and leads on to the level selection (37); back returns to the story load (15).

#include "Game/States/FrontEnd/MenuScreen.h"

#include <OgreColourValue.h>

class DifficultyStateSceneHandler : public MenuScreen
{
public:
    static constexpr int entryCount = 4;
    static constexpr int easySound = 88;

    DifficultyStateSceneHandler();

    // Back to the story load screen.
    void onBack() override;

protected:
    void enterStep() override { enterMenuFixed(); }
    void onSelectionChanged() override;
    void requestNextState() override;
    // Back is not taken while the question is shown.
    bool acceptsBackNow() const override;

private:
    int nextState = 37;
    Ogre::ColourValue colourA = Ogre::ColourValue::White;
    Ogre::ColourValue colourB = Ogre::ColourValue::White;
};
