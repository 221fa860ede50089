#pragma once
// The runtime's allocator: every block the runtime client takes comes from the installed allocator,
// so that the host program could route the runtime's memory through its own heap.

#include <stddef.h>
#include <stdint.h>
#include <new>

namespace CVR {

class Allocator
{
public:
    virtual ~Allocator() {}
    virtual void* allocate(size_t size) = 0;
    virtual void* allocateTagged(size_t size, const char* sourceFile, int line);
    virtual void* reallocate(void* block, size_t newSize) = 0;
    virtual void free(void* block) = 0;
    // Blocks aligned to a power of two (at least 4), freed only through freeAligned.
    virtual void* allocateAligned(size_t size, size_t alignment);
    virtual void freeAligned(void* block);
    virtual void shutdown() {}

    // installedAllocator: set by RuntimeSystem::start, cleared by RuntimeSystem::stop.
    static Allocator* installed();
    static void setInstalled(Allocator* allocator);
    // The installed allocator, or while none is installed a process-wide default allocator of its
    // own: blocks released after the runtime stopped (a last reference dropped late, a long log
    // line) then still go to the C heap instead of through a null pointer.
    static Allocator* current();
};

// A static container for an allocator that is constructed in place rather than allocated.
template <class Derived>
class Allocator_SingletonSupport : public Allocator
{
public:
    struct Container
    {
        alignas(Derived) unsigned char storage[sizeof(Derived)];
        bool initialised = false;
    };

    // Builds the allocator in its container (once) and returns it.
    static Derived* initSingleton()
    {
        Container& container = staticContainer();
        if (!container.initialised)
        {
            Derived* object = new (container.storage) Derived();
            object->container = &container;
            container.initialised = true;
        }
        return reinterpret_cast<Derived*>(container.storage);
    }

    void shutdown() override
    {
        if (!container)
            return;
        Container* own = container;
        container = nullptr;
        own->initialised = false;
        static_cast<Derived*>(this)->~Derived();
    }

protected:
    static Container& staticContainer()
    {
        static Container container;
        return container;
    }

    Container* container = nullptr;
};

// The C run-time heap.
class DefaultAllocator : public Allocator_SingletonSupport<DefaultAllocator>
{
public:
    void* allocate(size_t size) override;
    void* allocateTagged(size_t size, const char* sourceFile, int line) override;
    void* reallocate(void* block, size_t newSize) override;
    void free(void* block) override;

    // The default allocator in its static container, ready to be installed.
    static DefaultAllocator* initializeInstance() { return initSingleton(); }
};

// Classes derived from this are created and freed through the runtime allocator.
class NewOverrideBase
{
public:
    static void* operator new(size_t size) { return Allocator::current()->allocate(size); }
    static void operator delete(void* block) { Allocator::current()->free(block); }
    static void* operator new(size_t, void* place) { return place; }
    static void operator delete(void*, void*) {}
};

} // namespace CVR
