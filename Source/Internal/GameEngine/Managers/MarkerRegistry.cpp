/*
 * Holds marker programs by raw pointer and deletes them, one at a time or all together. An index
 * returned by add stays right until an earlier entry is removed.
 */
#include "GameEngine/Managers/MarkerRegistry.h"

#include "GameEngine/Scene/MarkerOwner.h"
#include "GameEngine/Scene/MarkerProgram.h"

#include <algorithm>

MarkerRegistry::MarkerRegistry()
{
    markers.reserve(reservedMarkers);
}

MarkerRegistry::~MarkerRegistry()
{
    deleteAll();
}

std::size_t MarkerRegistry::add(MarkerProgram* program, MarkerOwner* owner)
{
    if (program)
        program->setListOwner(owner);
    markers.push_back(program);
    return markers.size() - 1;
}

bool MarkerRegistry::remove(MarkerProgram* program)
{
    if (!program)
        return false;
    auto entry = std::find(markers.begin(), markers.end(), program);
    if (entry == markers.end())
        return false;
    markers.erase(entry);
    delete program;
    return true;
}

void MarkerRegistry::deleteAll()
{
    for (MarkerProgram*& program : markers)
    {
        if (!program)
            continue;
        // The owner is read while the program still exists, and the entry is nulled before the
        // owner is told, so a look at the list from there meets no deleted program.
        MarkerOwner* owner = program->getListOwner();
        delete program;
        program = nullptr;
        if (owner)
            owner->forgetMarkerPrograms();
    }
}
