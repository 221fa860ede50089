#include "GameEngine/Managers/MarkerRegistry.h"

MarkerRegistry::MarkerRegistry()
{
    markers.reserve(reservedMarkers);
}

MarkerRegistry::~MarkerRegistry()
{
    deleteAll();
}

std::size_t MarkerRegistry::add(MarkerObject* marker)
{
    markers.push_back(marker);
    return markers.size() - 1;
}

void MarkerRegistry::deleteAll()
{
    for (MarkerObject*& marker : markers)
    {
        delete marker;
        marker = nullptr;
    }
}
