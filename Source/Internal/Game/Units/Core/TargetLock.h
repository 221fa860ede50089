#pragma once
// The human unit's target lock: while it searches it collects enemy hulls for the lock weapons.
// For now a logged shell: the search switch, the locked hulls (set from outside), the progress
// the launcher animation reads and the single-target flag.

#include <vector>

class Component;

class TargetLock
{
public:
    virtual ~TargetLock() = default;

    virtual void startSearch();
    virtual void stopSearch();
    virtual bool isSearching() const { return searching; }
    virtual int getCount() const { return static_cast<int>(locked.size()); }
    // Null for an index outside the list.
    virtual Component* getLocked(int index) const;

    std::vector<Component*> locked; // hulls owned by their units; entries may be null
    float progress = 0.0f;
    bool singleTarget = false;
    int searchesStarted = 0;

private:
    bool searching = false;
};
