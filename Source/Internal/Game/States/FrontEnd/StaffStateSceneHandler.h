#pragma once
// The staff roll (state 20), the program's last screen: three lines of staff and edition text
// before three slowly turning sky shells, for 16 s of real time or until general input action
// 10; then a fade to black and the end of the program. The game's back key ends it too, after a
// 1 s fade.
//
// Logic thread only.

#include "Game/States/FrontEnd/MenuScreen.h"

#include <array>
#include <cstdint>

class ModelObject;
class TextPair;

class StaffStateSceneHandler : public FrontEndScreen
{
public:
    static constexpr float showSeconds = 16.0f;

    StaffStateSceneHandler();
    ~StaffStateSceneHandler() override;

    void update() override;
    void handleInput() override;
    void beginExit() override { beginExitSlow(); }
    void onBack() override { onBackQuit(); }

    // True once 16 s of real time have passed since the screen appeared, or on action 10.
    bool isFinished() const;
    // The staff title and body, turned around from the reversed texts the program keeps.
    static Ogre::UTFString titleText();
    static Ogre::UTFString bodyText();

private:
    void enter();
    void leave();

    std::array<ModelObject*, 3> shells{}; // owned
    ModelObject* anchor = nullptr;         // owned
    std::array<TextPair*, 3> texts{};      // owned: title, body, labels
    uint32_t mark = 0;
};
