#pragma once
// The credits (state 23): tunnel tiles and planets drift toward the fixed camera while eighteen
// credit blocks appear one after another, each a heading over a typed body; then a logo is
// assembled from three models, the screen fades to black and the home state follows. No key
// skips it (the game takes no back key in state 23). About 150 s of game time.

#include "Game/States/FrontEnd/MenuScreen.h"

#include <OgreUTFString.h>

#include <array>
#include <cstdint>
#include <vector>

class ModelObject;
class Prompter;
class TextPair;

// One credit block as the program stores it: heading and the two body variants with their
// characters in reverse order, the pause before it and the time its body stays.
struct CreditBlock
{
    const char* heading;
    std::array<const char*, 2> bodies;
    float pause;
    float displayTime;
};

class CreditsStateSceneHandler : public FrontEndScreen
{
public:
    static constexpr int blockCount = 18;
    static constexpr float logoSeconds = 7.0f;
    static const std::array<CreditBlock, blockCount>& storedBlocks();

    CreditsStateSceneHandler();
    ~CreditsStateSceneHandler() override;

    void update() override;
    // Input does not change the sequence.
    void handleInput() override {}
    void beginExit() override { beginExitSlow(); }
    void onBack() override { onBackHome(); }

    // The blocks still to show (the next one is the last entry).
    size_t remainingBlocks() const { return headings.size(); }
    const std::vector<Ogre::UTFString>& getHeadings() const { return headings; }
    const std::vector<Ogre::UTFString>& getBodies() const { return bodies; }
    float getTimer() const { return timer; }
    const TextPair* getHeadingText() const { return headingText; }
    const ModelObject* getLogoBase() const { return logoBase; }
    const std::vector<ModelObject*>& getPlanets() const { return planets; }
    const std::vector<ModelObject*>& getTunnelTiles() const { return tunnelTiles; }

private:
    void updateTunnel();
    void updatePlanets();
    void updateBlocks();
    void updateLogo();
    void placeLogo(float progress);
    void enter();
    void leave();
    void waitStep();
    void requestNext();
    float step() const;

    float timer = 0.0f;
    std::vector<ModelObject*> planets;     // owned
    std::vector<ModelObject*> tunnelTiles; // owned
    ModelObject* logoBase = nullptr;       // owned, with its two children
    ModelObject* logoFirst = nullptr;
    ModelObject* logoSecond = nullptr;
    bool headingChanges = true;
    std::vector<Ogre::UTFString> headings;
    std::vector<Ogre::UTFString> bodies;
    std::vector<float> pauses;
    std::vector<float> displayTimes;
    ModelObject* pivot = nullptr; // owned
    TextPair* headingText = nullptr;
    Prompter* prompter = nullptr;
    uint32_t phaseStart = 0;
};
