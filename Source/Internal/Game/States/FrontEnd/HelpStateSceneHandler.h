#pragma once
// The help screen (state 19): the quick-start sheet, full height in the middle of the screen,
// until the player presses general input action 1; then a flash, a fade to black, and the play
// state that waits: the boss trial (30) or versus (31) when one of them is pending, otherwise
// the prologue (25). Back returns home after clearing the screen effects.

#include "Game/States/FrontEnd/PictureScreen.h"

class HelpStateSceneHandler : public PictureScreen
{
public:
    static constexpr int skipAction = 1;
    static constexpr int pictureSprite = 3;

    HelpStateSceneHandler();

    void onBack() override { onBackHomeClearingEffects(); }

    // The picture's width (of the screen's width) when it is shown full height: a texture of
    // w x h pixels on a screen of the given aspect ratio.
    static float pictureWidth(float textureWidth, float textureHeight, float aspect);

protected:
    // General input action 1 pressed.
    bool isLetGo() const override;
    void requestNextState() override;
};
