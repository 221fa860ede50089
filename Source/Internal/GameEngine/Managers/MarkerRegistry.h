#pragma once
// The registry of marker programs (the light patterns that components carry). It owns every
// program; a component lists its own programs beside it and takes them out again when it goes.
// Every state reset deletes them all.

#include <cstddef>
#include <vector>

class MarkerOwner;
class MarkerProgram;

class MarkerRegistry
{
public:
    static constexpr std::size_t reservedMarkers = 1000;

    MarkerRegistry();
    ~MarkerRegistry();

    MarkerRegistry(const MarkerRegistry&) = delete;
    MarkerRegistry& operator=(const MarkerRegistry&) = delete;

    // Takes ownership and appends the program; owner (may be null) is told when deleteAll deletes
    // it. Returns the entry's index.
    std::size_t add(MarkerProgram* program, MarkerOwner* owner = nullptr);
    // Deletes the program and removes its first entry (later entries move up one place); false
    // when the registry does not hold it.
    bool remove(MarkerProgram* program);

    // Deletes every program and sets every entry to null; the list keeps its length. The owners of
    // the deleted programs are told to forget them.
    void deleteAll();

    std::vector<MarkerProgram*> markers; // owned
};
