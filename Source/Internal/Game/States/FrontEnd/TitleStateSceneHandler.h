#pragma once
// The title screen (state 18): the title picture "MLogo" across the whole width of the window,
// in its own proportions and centred vertically, for 6 s of real time or until general input
// action 10; then a white flash and a fade to black. From the colour screen (17) the help screen
// (19) follows, from the home state versus (31), from anywhere else the home state.
//
// Logic thread only.

#include "Game/States/FrontEnd/PictureScreen.h"

class TitleStateSceneHandler : public PictureScreen
{
public:
    static constexpr int pictureSprite = 3;
    static constexpr float showSeconds = 6.0f;

    TitleStateSceneHandler();

    void onBack() override { onBackHomeClearingEffects(); }

    // The picture's height as a fraction of the window's when it spans the window's width: a
    // texture of w x h pixels in a window of the given resolution, cut to four decimals. 0 when
    // the texture or the window has no size.
    static float pictureHeight(float textureWidth, float textureHeight, float windowWidth, float windowHeight);
    // The state that follows the screen when it was entered from the given state.
    static int nextStateAfter(int previousState, int homeState);

    // The show time passed since the picture came in, or general input action 10 pressed.
    bool isFinished() const;

protected:
    bool isLetGo() const override { return isFinished(); }
    void onPictureShown() override;
    void requestNextState() override;

private:
    void fitPicture();

    uint32_t mark = 0;
};
