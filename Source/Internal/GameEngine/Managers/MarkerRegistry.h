#pragma once
// The registry of marker objects (the light models that marker programs switch). It owns them;
// every state reset deletes them all. Start-up shell: marker objects come with the world elements.

#include <cstddef>
#include <vector>

// Base of the objects the registry owns; deleted through the virtual destructor.
class MarkerObject
{
public:
    virtual ~MarkerObject() = default;
};

class MarkerRegistry
{
public:
    static constexpr std::size_t reservedMarkers = 1000;

    MarkerRegistry();
    ~MarkerRegistry();

    MarkerRegistry(const MarkerRegistry&) = delete;
    MarkerRegistry& operator=(const MarkerRegistry&) = delete;

    // Takes ownership; returns the entry's index.
    std::size_t add(MarkerObject* marker);

    // Deletes every marker and sets every entry to null; the list keeps its length.
    void deleteAll();

    std::vector<MarkerObject*> markers; // owned
};
