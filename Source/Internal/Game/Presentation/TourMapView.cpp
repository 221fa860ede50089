#include "Game/Presentation/TourMapView.h"

#include "Game/ShellLog.h"

void TourMapView::buildLocations()
{
    ++buildCount;
    logShellCall("TourMapView", "buildLocations()");
}
