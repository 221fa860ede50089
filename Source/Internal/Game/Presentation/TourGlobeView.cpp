#include "Game/Presentation/TourGlobeView.h"

#include "Game/ShellLog.h"

void TourGlobeView::build()
{
    ++buildCount;
    logShellCall("TourGlobeView", "build()");
}
