#pragma once
// The stage select (state 36), the hub of the test, arcade and score-attack modes: a four-row
// options menu over slowly turning orbit rings. Row 0 steps through the stages of the mode's
// level catalogue (the scene takes the stage's colour), row 1 starts the chosen stage, row 2 opens
// the ship selection (38) or, in the test mode, ends the program, row 3 leads to the ranking
// table (22) or home. After a score-attack run it shows the run's weighted score and marks the
// score notifications; in the test mode the caption shows the best progress as stars and the
// reached score level.
//
// An empty catalogue offers no stage: rows 0 to 2 are locked and only row 3 leads away.
// Logic thread only.

#include "Game/States/FrontEnd/MenuScreen.h"

#include <OgreColourValue.h>

#include <array>
#include <string>
#include <vector>

class StageSelectStateSceneHandler : public MenuScreen
{
public:
    static constexpr int orbitCount = 10;
    // The score a run needs for each of the three score notifications (kinds 13, 14, 15).
    static constexpr int64_t notificationScores[3] = {25000, 50000, 100000};

    StageSelectStateSceneHandler();
    ~StageSelectStateSceneHandler() override;

    // The back key is not taken here (row 3 leads away); the game never calls this for state 36,
    // but a back sequence started elsewhere ends in the mode's home.
    void onBack() override { onBackToModeHome(); }

    // The state a confirmed row leads to, from the session's flags and the previous state; -2
    // for row 0 (the menu stays). Writes what the row writes into the session.
    int nextStateOfRow(int row);
    // The score caption's number: the run score times the difficulty weight (checked).
    static int64_t shownScore(int64_t score, int difficulty);
    // The test mode's status caption.
    static Ogre::UTFString statusCaption(int bestProgress, int scoreLevel);

    int getCurrentRow() const { return choice; }
    int getStageCount() const { return static_cast<int>(avatarFiles.size()); }
    const std::vector<std::string>& getAvatarFiles() const { return avatarFiles; }
    int getNextState() const { return nextState; }

protected:
    void enterStep() override { enterMenuFixed(); }
    // The orbit rings' turn, on game time.
    void animateBackdrop() override;
    // Row 0's change or confirmation flashes the scene in the stage's colour.
    void onMenuInput() override;
    // Row 0 only flashes the scene and comes back to the menu.
    bool choiceLeavesScreen() const override { return choice != 0; }
    // The back key is not taken here: row 3 leads away.
    bool acceptsBackNow() const override { return false; }
    void requestNextState() override;

private:
    void buildScene();
    void recolour(const Ogre::ColourValue& colour);
    Ogre::ColourValue stageColour(int value) const;

    int nextState = 34;
    bool testMode = false;
    bool storyMode = false;
    bool arcadeMode = false;
    bool createdSharedColour = false;
    bool createdCatalogue = false;
    std::vector<std::string> avatarFiles;
    std::vector<Ogre::ColourValue> stageColours;
    std::array<ModelObject*, orbitCount> orbits{};    // owned
    std::array<ModelObject*, orbitCount> suborbits{}; // owned
};
