#pragma once
// The typed pool of a world manager: the objects in play (active) and the objects waiting to be
// handed out again (free), each entry tagged with the type id its factory chose. The pool owns
// every object in both lists and deletes them only in clear and its destructor. Removals swap
// the last entry into the gap, so both lists keep constant-time removal; only activate keeps the
// order of the free list. Logic thread only.
//
// recycleAll hides each object through T::vanish(0); the recycling helpers step objects through
// T::update, T::updateVisuals and T::isFinished. Only the operations a pool instantiation uses
// need T to have them.
//
// The stepping loops (stepAndRecycle, forEachActive) allow the step to change the lists: a gate's
// passage, for one, brings gates back into play or frees them while the gate manager steps its
// gates. Every object active when the loop reaches it is stepped exactly once, an object freed or
// deleted before its turn is not stepped, and no reference into the lists is held across a step.

#include <cstddef>
#include <cstdint>
#include <vector>

template <typename T>
class ObjectPool
{
public:
    struct Entry
    {
        T* object = nullptr;
        int32_t typeId = 0;
        // The stepping pass that last reached this entry.
        uint64_t pass = 0;
    };

    explicit ObjectPool(int32_t capacity) : capacity(capacity)
    {
        reserveStorage();
    }
    // Managers copy only empty pools (when they build their vector of pools); the copy shares
    // no objects.
    ObjectPool(const ObjectPool& other) : capacity(other.capacity), active(other.active), free(other.free), passes(other.passes)
    {
        reserveStorage();
    }
    ObjectPool& operator=(const ObjectPool&) = delete;
    virtual ~ObjectPool() { deleteAll(); }

    // Appends the object to the active list; the capacity is no limit.
    virtual void add(T* object, int32_t typeId)
    {
        active.push_back({object, typeId});
        ++changes;
    }

    // The first free object of the type id, moved to the end of the active list; null when the
    // free list holds none of that type.
    T* acquire(int32_t typeId)
    {
        for (size_t index = 0; index < free.size(); ++index)
            if (free[index].typeId == typeId)
            {
                const Entry entry = free[index];
                active.push_back(entry);
                swapRemove(free, index);
                ++changes;
                return entry.object;
            }
        return nullptr;
    }

    // Moves an active (object, type id) to the end of the free list. An object that is not
    // active changes nothing.
    void release(T* object, int32_t typeId)
    {
        const size_t index = findActive(object, typeId);
        if (index == active.size())
            return;
        moveActiveToFree(index);
    }

    // Deletes an active (object, type id) and forgets it. An object that is not active changes
    // nothing (and is not deleted).
    void destroy(T* object, int32_t typeId)
    {
        const size_t index = findActive(object, typeId);
        if (index == active.size())
            return;
        swapRemove(active, index);
        ++changes;
        delete object;
    }

    // Brings a free object back into play unchanged, keeping the order of the other free entries.
    void activate(T* object)
    {
        for (size_t index = 0; index < free.size(); ++index)
            if (free[index].object == object)
            {
                active.push_back(free[index]);
                free.erase(free.begin() + static_cast<std::ptrdiff_t>(index));
                ++changes;
                return;
            }
    }

    // Whether the object waits in the free list.
    bool isFree(const T* object) const
    {
        for (const Entry& entry : free)
            if (entry.object == object)
                return true;
        return false;
    }

    // Hides every active object (vanish at once) and frees it: the free list then ends with the
    // former active list's first, last, second-to-last ... entries.
    void recycleAll()
    {
        recycleAllWith([](T* object) { object->vanish(0.0f); });
    }

    // The same order with the caller's way of hiding an object.
    template <typename Hide>
    void recycleAllWith(Hide hide)
    {
        while (!active.empty())
        {
            hide(active.front().object);
            moveActiveToFree(0);
        }
    }

    // Takes out of the world (vanish at once) and frees every active object whose type id is not
    // among the kept ones, last active entry first; the kept ones stay in play.
    void recycleAllExcept(const std::vector<int32_t>& keptTypes)
    {
        for (size_t index = active.size(); index-- > 0;)
        {
            bool kept = false;
            for (int32_t type : keptTypes)
                kept = kept || active[index].typeId == type;
            if (kept)
                continue;
            active[index].object->vanish(0.0f);
            moveActiveToFree(index);
        }
    }

    // Deletes every object, active ones first; the storage stays allocated.
    void clear()
    {
        deleteAll();
        reserveStorage();
    }

    // The recycling step of the pooled managers: each active object gets step(object) once;
    // an object that then answers finished(object) moves to the free list at once and the last
    // active object, swapped into its place, is still stepped in the same call. A step that
    // changes the lists is allowed (see the class comment).
    template <typename Step, typename Finished>
    void stepAndRecycle(Step step, Finished finished)
    {
        if (stepping)
        {
            steppedSnapshot(step, finished);
            return;
        }
        stepping = true;
        const uint64_t pass = ++passes;
        size_t index = 0;
        while (index < active.size())
        {
            if (active[index].pass == pass)
            {
                ++index;
                continue;
            }
            active[index].pass = pass;
            T* object = active[index].object;
            const uint64_t before = changes;
            step(object);
            if (changes != before)
            {
                // The lists changed under the step: find the object again (it may have left
                // play) and look again from the front for entries this pass has not reached.
                index = findActive(object);
                if (index < active.size() && finished(object))
                    moveActiveToFree(index);
                index = 0;
                continue;
            }
            if (finished(object))
                moveActiveToFree(index);
            else
                ++index;
        }
        stepping = false;
    }

    // Calls function(object) once for each active object, with the same care for a function
    // that changes the lists.
    template <typename Function>
    void forEachActive(Function function)
    {
        stepAndRecycle(function, [](T*) { return false; });
    }

    // The recycling update of 7 of every 10 managers: update, then recycle what finished.
    void updateAndRecycle()
    {
        stepAndRecycle([](T* object) { object->update(); }, [](T* object) { return object->isFinished(); });
    }

    // Moves the active entry at index to the end of the free list, swapping the last active entry in.
    void moveActiveToFree(size_t index)
    {
        free.push_back(active[index]);
        swapRemove(active, index);
        ++changes;
    }

    // Frees the first active entry of the type (the last active entry takes its place); its
    // former index, or -1 when no active entry has the type (an empty active list included).
    int releaseType(int32_t typeId)
    {
        for (size_t index = 0; index < active.size(); ++index)
            if (active[index].typeId == typeId)
            {
                moveActiveToFree(index);
                return static_cast<int>(index);
            }
        return -1;
    }

    // Frees every active entry, each time the first, its place taken by the last.
    void releaseAll()
    {
        while (!active.empty())
            moveActiveToFree(0);
    }

    int32_t getCapacity() const { return capacity; }
    const std::vector<Entry>& getActive() const { return active; }
    const std::vector<Entry>& getFree() const { return free; }

private:
    // Empties both lists before deleting, so that a destructor that asks the pool sees it empty.
    void deleteAll()
    {
        std::vector<Entry> doomed;
        doomed.swap(active);
        doomed.insert(doomed.end(), free.begin(), free.end());
        free.clear();
        ++changes;
        for (Entry& entry : doomed)
            delete entry.object;
    }
    void reserveStorage()
    {
        if (capacity > 0)
        {
            active.reserve(static_cast<size_t>(capacity));
            free.reserve(static_cast<size_t>(capacity));
        }
    }
    // A stepping loop run from inside another one over the same pool: it works on a copy of the
    // active list and steps only what is still active when its turn comes, so that the outer
    // loop's pass marks stay as they are.
    template <typename Step, typename Finished>
    void steppedSnapshot(Step step, Finished finished)
    {
        const std::vector<Entry> snapshot = active;
        for (const Entry& entry : snapshot)
        {
            if (findActive(entry.object) == active.size())
                continue;
            step(entry.object);
            const size_t index = findActive(entry.object);
            if (index < active.size() && finished(entry.object))
                moveActiveToFree(index);
        }
    }
    size_t findActive(const T* object) const
    {
        for (size_t index = 0; index < active.size(); ++index)
            if (active[index].object == object)
                return index;
        return active.size();
    }
    size_t findActive(const T* object, int32_t typeId) const
    {
        for (size_t index = 0; index < active.size(); ++index)
            if (active[index].object == object && active[index].typeId == typeId)
                return index;
        return active.size();
    }
    static void swapRemove(std::vector<Entry>& list, size_t index)
    {
        list[index] = list.back();
        list.pop_back();
    }

    int32_t capacity = 0;
    std::vector<Entry> active;
    std::vector<Entry> free;
    // Counts every change of the lists, so that a stepping loop sees when a step made one.
    uint64_t changes = 0;
    // The last stepping pass begun, and whether one is running.
    uint64_t passes = 0;
    bool stepping = false;
};
