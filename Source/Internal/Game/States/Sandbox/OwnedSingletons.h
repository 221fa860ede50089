#pragma once
// The singletons a sandbox made because no one else had: made on first request, destroyed in the
// reverse order of making, and only those.

#include "GameEngine/Foundation/Singleton.h"

#include <vector>

class OwnedSingletons
{
public:
    OwnedSingletons() = default;
    ~OwnedSingletons() { destroyAll(); }
    OwnedSingletons(const OwnedSingletons&) = delete;
    OwnedSingletons& operator=(const OwnedSingletons&) = delete;

    // The singleton, made now (and owned) when none exists.
    template <typename T>
    T* create()
    {
        if (!Singleton<T>::instance)
        {
            Singleton<T>::create();
            destroyers.push_back(&Singleton<T>::destroy);
        }
        return Singleton<T>::instance;
    }

    void destroyAll()
    {
        for (auto destroy = destroyers.rbegin(); destroy != destroyers.rend(); ++destroy)
            (*destroy)();
        destroyers.clear();
    }

private:
    std::vector<void (*)()> destroyers;
};
