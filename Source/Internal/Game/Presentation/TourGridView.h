#pragma once
// The tour view of the collected thisauros: a grid of named cells in front of the camera with the
// reward for the chosen difficulty. The manual variant (played by hand) shows the collection and
// waits for a key; the automatic one (after a thisauros was collected) flies the new record's
// name into its cell and lights it up. Without a scene it builds nothing and only runs its phases.

#include "Game/Presentation/TourView.h"

#include <cstdint>
#include <vector>

class ModelObject;
class Prompter;
class TextPair;

class TourGridView : public TourView
{
public:
    TourGridView();
    ~TourGridView() override;

    void reset() override;
    void start() override;
    void update() override;

    // The reward caption's number for a difficulty: 1000, 2000 for 2, 4000 for 3.
    static int rewardFor(int difficulty);
    // Where cell i sits on the grid: six columns of 0.316, rows downwards.
    static Ogre::Vector3 cellOffset(size_t i);
    // The record collected last when the item manager's stored index names one of its records,
    // else -1.
    static int lastCollectedIndex();

    ModelObject* globe = nullptr;
    ModelObject* grid = nullptr;
    ModelObject* grays = nullptr;
    ModelObject* frontAnchor = nullptr;
    ModelObject* backAnchor = nullptr;
    TextPair* frontTitle = nullptr;
    TextPair* backTitle = nullptr;
    TextPair* rewardText = nullptr;
    std::vector<TextPair*> cellTexts;
    Prompter* prompter = nullptr;
    std::vector<int32_t> promptTextIds;

private:
    void buildCells();
    void hideVisuals();
    void showPhase();
    void tryLeave();
};
