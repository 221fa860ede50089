#pragma once
// The tour view of the current level's route after a gate travel: the camera lifted far above the
// planets, a frame, a cursor and a gate marker below it, the missions' locations joined by route
// segments; the camera dives to the first location and the cursor walks the routes to the
// current mission. Action 10 toggles a fourfold fast-forward. At a level's first mission it ends
// by queuing the area's presentation. Without a scene it builds no models.

#include "Game/Presentation/TourView.h"

#include <OgreVector.h>

#include <cstdint>
#include <vector>

class ModelObject;

class TourMapView : public TourView
{
public:
    static constexpr float mapHeight = 2500000.0f;
    static constexpr float diveHeight = 4000.0f;

    TourMapView();
    ~TourMapView() override;

    // Grows the location and route models to the current goals (on level entry).
    void buildLocations();
    void reset() override;
    void start() override;
    void update() override;

    static float ease4(float p);
    static float ease10(float p);
    // The mission index the route walk ends at: the current record's, or the last record's when
    // the current one names no mission of the set.
    static int32_t walkTarget(int32_t currentIndex, int32_t lastIndex);

    int32_t currentLocation = 0;
    Ogre::Vector3 focusPoint = Ogre::Vector3::ZERO;
    ModelObject* globe = nullptr;
    ModelObject* frame = nullptr;
    ModelObject* cursor = nullptr;
    ModelObject* gate = nullptr;
    std::vector<ModelObject*> routes;
    std::vector<ModelObject*> locations;
    int buildCount = 0;

private:
    void growTo(size_t count);
    void hideAll();
    void setCamera(const Ogre::Vector3& position);
    Ogre::Vector3 location(int32_t missionIndex) const;
    Ogre::Vector3 heightPoint() const;
    bool setUp();
    void restoreWorld();
    Ogre::Vector3 cameraPoint() const;
    bool wasSpeedPressed = false;
};
