#pragma once
// One plain screen for every state whose own screen is not built yet, so that no run ends in a
// dead end: it names the state in large overlay text over an empty dark scene, starts one of
// the seven game modes on the keys 1 to 7 (in state id order: 1 story (29), 2 boss trial,
// 3 versus, 4 dream levels, 5 test levels, 6 score attack, 7 arcade (35)) and ends the
// program on back (Escape), after the exit fade.

#include "Game/States/ShellStateSceneHandler.h"

#include <array>
#include <string>

namespace Ogre
{
class Overlay;
class OverlayContainer;
class TextAreaOverlayElement;
}

class StandInStateSceneHandler : public ShellStateSceneHandler
{
public:
    static constexpr int modeCount = 7;

    // offersModes: the mode keys work and are listed. Over the running states (pushedOver) the
    // screen draws on the running state's view instead of making a camera of its own.
    StandInStateSceneHandler(int stateId, bool playState, bool offersModes = true, bool pushedOver = false);
    ~StandInStateSceneHandler() override;

    void update() override;
    void handleInput() override;
    void onBack() override;

    // The screen's name of a state id ("STAGE SELECT"; "STATE N" for ids without a name).
    static std::string stateName(int stateId);
    // The state key 1 + index starts and its name, index 0 to 6.
    static int modeStateId(int index);
    static const char* modeName(int index);
    // The lines the screen shows, top to bottom.
    const std::array<std::string, 4>& getLines() const { return lines; }

private:
    bool isTopHandler() const;
    void createOverlay();
    void destroyOverlay();

    bool offersModes;
    std::array<std::string, 4> lines;
    std::array<bool, modeCount> keysDown{};
    bool keysPrimed = false;
    Ogre::Overlay* overlay = nullptr; // owned through OGRE's overlay manager
    Ogre::OverlayContainer* panel = nullptr;
    std::array<Ogre::TextAreaOverlayElement*, 4> texts{};
    bool overlayShown = false;
};
