#pragma once
// Intrusive atomic reference counting. A new object starts with one reference, held by its
// creator; the release that takes the count to zero deletes it through the runtime allocator.

#include "HeadMountedDisplay/Kernel/Allocator.h"

#include <atomic>

namespace CVR {

class RefCountImplCore
{
public:
    RefCountImplCore() = default;
    virtual ~RefCountImplCore() {}
    RefCountImplCore(const RefCountImplCore&) = delete;
    RefCountImplCore& operator=(const RefCountImplCore&) = delete;

    int referenceCount() const { return refCount.load(); }

protected:
    void addRefCore() { refCount.fetch_add(1); }
    void releaseCore()
    {
        if (refCount.fetch_sub(1) == 1)
            delete this;
    }

private:
    std::atomic<int> refCount{1};
};

// Ordinary runtime classes.
class RefCountImpl : public RefCountImplCore
{
public:
    void addRef() { addRefCore(); }
    void release() { releaseCore(); }
};

class RefCountBaseStatImpl : public RefCountImpl
{
public:
    static void* operator new(size_t size) { return Allocator::current()->allocate(size); }
    static void operator delete(void* block) { Allocator::current()->free(block); }
    static void* operator new(size_t, void* place) { return place; }
    static void operator delete(void*, void*) {}
};

template <class C>
class RefCountBase : public RefCountBaseStatImpl
{
};

// The variant with virtual add-reference and release, for classes reached through a virtual base.
class RefCountVImpl : virtual public RefCountImplCore
{
public:
    virtual void addRef() { addRefCore(); }
    virtual void release() { releaseCore(); }
};

class RefCountBaseStatVImpl : virtual public RefCountVImpl
{
public:
    static void* operator new(size_t size) { return Allocator::current()->allocate(size); }
    static void operator delete(void* block) { Allocator::current()->free(block); }
};

template <class C>
class RefCountBaseV : virtual public RefCountBaseStatVImpl
{
};

// Holds one reference. Ptr(p) and assignment from a pointer add a reference; adopt takes over the
// creator's reference of a new object without adding one.
template <class T>
class Ptr
{
public:
    Ptr() = default;
    explicit Ptr(T* object) : object(object)
    {
        if (object)
            object->addRef();
    }
    Ptr(const Ptr& other) : Ptr(other.object) {}
    Ptr(Ptr&& other) noexcept : object(other.object) { other.object = nullptr; }
    ~Ptr()
    {
        if (object)
            object->release();
    }

    static Ptr adopt(T* object)
    {
        Ptr pointer;
        pointer.object = object;
        return pointer;
    }

    Ptr& operator=(T* other)
    {
        if (other)
            other->addRef(); // the new reference first: other may be the only holder of object
        T* old = object;
        object = other;
        if (old)
            old->release();
        return *this;
    }
    Ptr& operator=(const Ptr& other) { return *this = other.object; }
    Ptr& operator=(Ptr&& other) noexcept
    {
        if (this != &other)
        {
            T* old = object;
            object = other.object;
            other.object = nullptr;
            if (old)
                old->release();
        }
        return *this;
    }

    void clear() { *this = static_cast<T*>(nullptr); }
    // Gives the reference up to the caller.
    T* detach()
    {
        T* held = object;
        object = nullptr;
        return held;
    }

    T* get() const { return object; }
    T* operator->() const { return object; }
    T& operator*() const { return *object; }
    explicit operator bool() const { return object != nullptr; }

private:
    T* object = nullptr;
};

} // namespace CVR
