#include "Game/Presentation/TourCrystalView.h"

#include "Game/ShellLog.h"

void TourCrystalView::buildMarkers()
{
    ++buildCount;
    logShellCall("TourCrystalView", "buildMarkers()");
}
