#pragma once
// The tour view that celebrates progress and saves the game: a milestone runs its show in front
// of the camera while the prompter may type a text about the progress made, then the screen goes
// black, the backup is written and the world shows again. Its milestone is made on every level
// entry (build). Without a scene it builds no models.

#include "Game/Presentation/TourView.h"

#include <cstdint>
#include <vector>

class Milestone;
class ModelObject;
class Prompter;

class TourGlobeView : public TourView
{
public:
    TourGlobeView();
    ~TourGlobeView() override;

    // A new milestone for the level entered.
    void build();
    void reset() override;
    void start() override;
    void update() override;

    // The progress text: 145 for the very first completed level, 146 to 148 for the first of
    // areas 2 to 4 (the area left), else none (-1).
    static int32_t textIdFor(int completedLevels, int previousArea, int completedInPreviousArea);

    ModelObject* globe = nullptr;
    Milestone* milestone = nullptr;
    Prompter* prompter = nullptr;
    std::vector<int32_t> promptTextIds;
    int buildCount = 0;
    int backupsWritten = 0;

private:
    void setUp();
    void setHudPrompterLayer(int layer, int mainPriority, int secondPriority);
};
