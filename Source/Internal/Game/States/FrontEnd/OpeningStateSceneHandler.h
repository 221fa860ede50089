#pragma once
// The opening (state 5), after the logo splashes: three texts typed under a faint grey figure
// in falling flakes, a flash into a flight through a tunnel past an engine that lights up part
// by part, a flash to the three-piece title logo, then a fade through television noise to the
// level selection (37) during the attract loop, else to the home state. General input action 10
// skips from the texts on; the game's back key leads home.

#include "Game/States/FrontEnd/DemoEndStateSceneHandler.h"

#include <array>
#include <vector>

class OpeningStateSceneHandler : public DemoEndStateSceneHandler
{
public:
    static constexpr float blackSeconds = 3.0f;
    static constexpr float flashSeconds = 0.75f;
    static constexpr float flightSeconds = 6.0f;
    static constexpr float logoSeconds = 7.0f;
    static constexpr int musicTrack = 14;

    OpeningStateSceneHandler();
    ~OpeningStateSceneHandler() override;

    ModelObject* getTunnel() const { return tunnel; }
    ModelObject* getLogo() const { return logo[0]; }

protected:
    void phaseStep() override;
    int nextState() const override;
    bool isSkipRequested() const override;
    void animate(float seconds) override;
    void shiftModels(const Ogre::Vector3& shift) override;

private:
    void waitForStart();
    void flashIn();
    void runTunnel();
    void revealLogo();
    void beginOpeningFadeOut();
    void animateFlight(float seconds);
    void setFlash(float alpha);
    // The attract loop runs silently unless its sound was switched on.
    static bool voicesOn();

    std::vector<float> flakeSpeeds;
    ModelObject* tunnel = nullptr;
    // enginelight0 to enginelight5, enginegate, enginewheel0, enginefolder, engineglyph,
    // engineeyes: children of the tunnel.
    std::array<ModelObject*, 11> engine{};
    std::array<ModelObject*, 3> logo{};
};
