#pragma once
// Callbacks without ownership cycles: a subject is an observer whose list refers to the observers
// that subscribed; each observer carries one delegate. Releasing an observer's scope marks it
// released, so every list that still refers to it skips it and drops it on its next notify.

#include "HeadMountedDisplay/Kernel/ArrayData.h"
#include "HeadMountedDisplay/Kernel/Lock.h"
#include "HeadMountedDisplay/Kernel/RefCount.h"

#include <atomic>

namespace CVR {

// A function and the object it is called with.
template <class A1>
class Delegate1
{
public:
    typedef void (*Function)(void* object, A1);
    Delegate1() = default;
    Delegate1(Function function, void* object) : function(function), object(object) {}
    template <class C, void (C::*Method)(A1)>
    static Delegate1 fromMethod(C* object)
    {
        return Delegate1([](void* target, A1 a1) { (static_cast<C*>(target)->*Method)(a1); }, object);
    }
    bool isValid() const { return function != nullptr; }
    void operator()(A1 a1) const { function(object, a1); }

private:
    Function function = nullptr;
    void* object = nullptr;
};

template <class A1, class A2>
class Delegate2
{
public:
    typedef void (*Function)(void* object, A1, A2);
    Delegate2() = default;
    Delegate2(Function function, void* object) : function(function), object(object) {}
    template <class C, void (C::*Method)(A1, A2)>
    static Delegate2 fromMethod(C* object)
    {
        return Delegate2([](void* target, A1 a1, A2 a2) { (static_cast<C*>(target)->*Method)(a1, a2); }, object);
    }
    bool isValid() const { return function != nullptr; }
    void operator()(A1 a1, A2 a2) const { function(object, a1, a2); }

private:
    Function function = nullptr;
    void* object = nullptr;
};

template <class DelegateT>
class Observer : public RefCountBase<Observer<DelegateT>>
{
public:
    Observer() = default;
    explicit Observer(const DelegateT& handler) : handler(handler) {}
    ~Observer() override { observers.releaseAll(); }

    void setHandler(const DelegateT& newHandler)
    {
        Lock::Locker hold(&lock);
        handler = newHandler;
    }

    // Subscribes another observer to this one (this list holds a reference to it).
    void addObserver(Observer* observer)
    {
        if (!observer)
            return;
        Lock::Locker hold(&lock);
        observer->addRef();
        observers.pushBack(observer);
    }

    // Calls the delegate of every subscribed observer not released; drops the released ones.
    // Returns whether any delegate was called.
    template <class... Args>
    bool notify(Args... arguments)
    {
        Lock::Locker hold(&lock);
        bool called = false;
        int i = 0;
        while (i < observers.size())
        {
            Observer* observer = observers[i];
            if (!observer->released.load() && observer->handler.isValid())
            {
                observer->handler(arguments...);
                called = true;
            }
            if (observer->released.load())
            {
                observers.removeAt(i);
                observer->release();
                continue;
            }
            ++i;
        }
        return called;
    }

    bool isReleased() const { return released.load(); }
    int observerCount()
    {
        Lock::Locker hold(&lock);
        return observers.size();
    }

    // Marks the observer released and drops its own subscribers (used by its scope).
    void releaseObserver()
    {
        Lock::Locker hold(&lock);
        released.store(true);
        observers.releaseAll();
    }

private:
    std::atomic<bool> released{false};
    Lock lock{10000};                 // guards observers and handler
    ArrayData<Observer*> observers;   // one reference each
    DelegateT handler;
};

// Holds one reference to an observer; releasing the scope releases the observer for every list.
template <class DelegateT>
class ObserverScope
{
public:
    typedef CVR::Observer<DelegateT> ObserverType;

    ObserverScope() : observer(new ObserverType()) {}
    explicit ObserverScope(const DelegateT& handler) : observer(new ObserverType(handler)) {}
    ~ObserverScope() { releaseScope(); }
    ObserverScope(const ObserverScope&) = delete;
    ObserverScope& operator=(const ObserverScope&) = delete;

    ObserverType* get() const { return observer; }
    void setHandler(const DelegateT& handler)
    {
        if (observer)
            observer->setHandler(handler);
    }

    void releaseScope()
    {
        if (!observer)
            return;
        observer->releaseObserver();
        observer->release();
        observer = nullptr;
    }

private:
    ObserverType* observer; // the scope's reference
};

} // namespace CVR
