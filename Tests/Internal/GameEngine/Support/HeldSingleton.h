#pragma once
// A test's hold on a singleton: made when no one has made it, destroyed at the end only then.

#include "GameEngine/Foundation/Singleton.h"

template <typename T>
class HeldSingleton
{
public:
    HeldSingleton() : owned(!Singleton<T>::instance)
    {
        if (owned)
            Singleton<T>::create();
    }
    ~HeldSingleton()
    {
        if (owned)
            Singleton<T>::destroy();
    }
    HeldSingleton(const HeldSingleton&) = delete;
    HeldSingleton& operator=(const HeldSingleton&) = delete;

    T* operator->() const { return Singleton<T>::instance; }
    T& operator*() const { return *Singleton<T>::instance; }

private:
    bool owned;
};
