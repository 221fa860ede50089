#pragma once
// A front-end screen that shows one picture over a black scene until it is let go (a key, or its
// time), then leaves with the white flash and the fade to black and requests the state that
// follows. The help and title screens are pictures of this kind. Logic thread only.

#include "Game/States/FrontEnd/MenuScreen.h"

class PictureScreen : public FrontEndScreen
{
public:
    // Render steps only: the phase's step (the picture's entrance, the leave, the wait for the
    // effects, the request).
    void update() override;
    // Running and unlocked only: Leaving once the screen is let go.
    void handleInput() override;

protected:
    // The picture's material, and whether the leave flash starts at once or after what is queued.
    PictureScreen(const char* material, bool flashAtOnce);

    // Whether the picture is let go in this pass.
    virtual bool isLetGo() const = 0;
    // Called once the picture has come in.
    virtual void onPictureShown() {}
    // Requesting: each render step; screens check frameHandedOver() first.
    virtual void requestNextState() = 0;

private:
    const char* material;
    bool flashAtOnce;
};
