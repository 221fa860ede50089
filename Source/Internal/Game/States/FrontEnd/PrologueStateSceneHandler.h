#pragma once
// The prologue (state 25), before an arcade or a dream-levels run: a large eidolon figure turns
// and slowly sinks beside a globe while five texts are typed under it; then a 3 s fade to black
// into the arcade mode (35) when the session's arcade flag is set, else the dream levels (32).
// In arcade runs two more prompters above the figure show a standing hint and a second text.
// General input action 10 skips from the texts on.

#include "Game/States/FrontEnd/DemoEndStateSceneHandler.h"

class PrologueStateSceneHandler : public DemoEndStateSceneHandler
{
public:
    static constexpr int arcadeState = 35;
    static constexpr int dreamLevelsState = 32;
    static constexpr int hintText = 426;
    static constexpr int secondText = 427;

    PrologueStateSceneHandler();

    ModelObject* getGlobe() const { return globe; }
    Prompter* getHintPrompter() const { return hint; }
    Prompter* getSecondPrompter() const { return second; }
    bool isArcadeRun() const { return arcade; }

protected:
    void phaseStep() override;
    int nextState() const override { return arcade ? arcadeState : dreamLevelsState; }
    bool isSkipRequested() const override;
    void animate(float seconds) override;
    void shiftModels(const Ogre::Vector3& shift) override;

private:
    void waitForStart();
    void showTexts();
    void showHint();

    bool arcade = false;
    ModelObject* globe = nullptr;
    Prompter* hint = nullptr;   // arcade runs only
    Prompter* second = nullptr; // arcade runs only
    float risen = 0.0f;         // how far the texts were raised against the figure's sinking
};
