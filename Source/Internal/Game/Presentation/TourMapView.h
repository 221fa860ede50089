#pragma once
// One of the event presenter's tour views: the map of the areas the tour shows. Shell until the in-game
// presentation: it counts and logs its builds.

class TourMapView
{
public:
    void buildLocations();

    int buildCount = 0;
};
