#pragma once
// One of the event presenter's tour views: the globe of the levels the tour shows. Shell until the in-game
// presentation: it counts and logs its builds.

class TourGlobeView
{
public:
    void build();

    int buildCount = 0;
};
