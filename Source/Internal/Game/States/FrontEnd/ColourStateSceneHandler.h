#pragma once
// The colour screen (state 17): the player picks the colour of the ship from three pairs of a
// warm and a cool tone, shown as a 3 x 2 grid over the "SelectionGlyph" picture, with a moving
// tile in the chosen colour. Behind it a compass ring flies forward through the altar backdrop
// and the ether field, so the screen makes the few gameplay managers they need. Confirming
// stores the chosen colour and its partner in the session (its first and second colours) and
// leads to the waiting play state or to the title screen (18); back returns home.

#include "Game/States/FrontEnd/MenuScreen.h"

#include <OgreColourValue.h>

#include <cstdint>
#include <string>
#include <vector>

class ModelObject;

class ColourStateSceneHandler : public FrontEndScreen
{
public:
    static constexpr int titleState = 18;
    static constexpr int pictureSprite = 3;
    static constexpr const char* pictureMaterial = "SelectionGlyph";

    ColourStateSceneHandler();
    ~ColourStateSceneHandler() override;

    // Logic steps: the floating origin, the ring's flight and the managers' logic updates.
    void fixedUpdate() override;
    // Every pass: the backdrop and managers' frame work, then the phase's step.
    void update() override;
    void handleInput() override {}
    void onBack() override { onBackHomeClearingEffects(); }

    // The picture's width (of the screen's width) when it is shown 0.75 of the screen high: a
    // texture of w x h pixels on a screen of the given aspect ratio, cut to four decimals. A
    // texture without size (or a screen without height) has no shape: -1.
    static float pictureWidth(float textureWidth, float textureHeight, float aspect);
    // Whether confirming leads into the waiting play state (else to the title screen). Nothing
    // in the front end asks for play after the choice yet; false at program start.
    static bool playAfterColourChoice;
    // The state confirming leads to.
    static int nextStateAfterChoice(bool playAfterChoice, int pendingPlayState);

    int getPairIndex() const { return pairIndex; }
    int getToneIndex() const { return toneIndex; }
    int cellIndex() const { return 2 * pairIndex + toneIndex; }
    const std::vector<Ogre::ColourValue>& getColours() const { return colours; }
    const std::vector<std::string>& getMaterialNames() const { return materialNames; }
    const std::vector<std::string>& getFlashMaterialNames() const { return flashMaterialNames; }
    float getPictureLeft() const { return pictureLeft; }
    float getCellWidth() const { return cellWidth; }
    float getCellHeight() const { return cellHeight; }
    const ModelObject* getCompassRing() const { return compassRing; }

private:
    void buildScene();
    void releaseScene();
    void layOutPicture();
    void enterStep();
    void selectStep();
    void showChoice(int cell);
    void flashChoice();
    void confirmStep();
    void waitEffectsStep();
    void requestNextStep();
    void flyStep(float seconds);
    bool isUpPressed() const { return ScreenSteps::isActionPressed(2); }
    bool isDownPressed() const { return ScreenSteps::isActionPressed(3); }
    bool isLeftPressed() const { return ScreenSteps::isActionPressed(4); }
    bool isRightPressed() const { return ScreenSteps::isActionPressed(5); }
    bool isConfirmPressed() const { return ScreenSteps::isActionPressed(10); }

    float pictureLeft = 0.0f;
    float pictureTop = 0.0f;
    float cellWidth = 0.0f;
    float cellHeight = 0.0f;
    int pairIndex = 0;
    int toneIndex = 0;
    std::vector<Ogre::ColourValue> colours;
    std::vector<std::string> materialNames;
    std::vector<std::string> flashMaterialNames;
    ModelObject* compassRing = nullptr; // owned
};
