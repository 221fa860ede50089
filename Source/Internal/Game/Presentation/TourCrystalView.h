#pragma once
// One of the event presenter's tour views: the crystal of the collected treasures the tour shows. Shell until the in-game
// presentation: it counts and logs its builds.

class TourCrystalView
{
public:
    void buildMarkers();

    int buildCount = 0;
};
