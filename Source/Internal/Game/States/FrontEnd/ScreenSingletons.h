#pragma once
// The screens that stand up a show of their own make the game's managers they need for it: each
// is made only when no other owner made it, and taken down only while it stands.

#include "GameEngine/Foundation/Singleton.h"

namespace ScreenSingletons
{
template <typename T>
T* the()
{
    return Singleton<T>::instance;
}

template <typename T>
void createManager()
{
    if (!Singleton<T>::instance)
        Singleton<T>::create();
}

template <typename T>
void destroyManager()
{
    if (Singleton<T>::instance)
        Singleton<T>::destroy();
}
}
