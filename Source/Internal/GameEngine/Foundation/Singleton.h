#pragma once
// Every manager, and the game object itself, is a singleton: one object per type, reached
// through one global pointer, created and destroyed only through Singleton<T>::create and
// Singleton<T>::destroy at fixed points of start-up and shutdown. There is no lazy creation.

#include "Platform/Platform.h"

#include <new>

namespace SingletonMessages
{
inline constexpr const char* caption = "Assertion failed in Singleton";
inline constexpr const char* alreadyCreated = "Singleton already created. FIX IMMEDIATELY";
inline constexpr const char* notCreated = "Singleton already destroyed or never created. FIX IMMEDIATELY";
}

// How a singleton's memory is obtained. Types that need aligned storage (the physics manager
// uses Bullet's aligned allocator) specialise this.
template <typename T>
struct SingletonAllocation
{
    static T* construct() { return new T(); }
    static void destruct(T* object) { delete object; }
};

template <typename T>
struct Singleton
{
    // The one global pointer of T: null until created and null again after destruction.
    static inline T* instance = nullptr;

    static void create()
    {
        if (instance)
        {
            Platform::showMessageBox(SingletonMessages::alreadyCreated, SingletonMessages::caption);
            return;
        }
        instance = SingletonAllocation<T>::construct();
    }

    static void destroy()
    {
        if (!instance)
        {
            Platform::showMessageBox(SingletonMessages::notCreated, SingletonMessages::caption);
            return;
        }
        T* object = instance;
        // The pointer is cleared only after the destructor, so the destructor may still use it.
        SingletonAllocation<T>::destruct(object);
        instance = nullptr;
    }
};
