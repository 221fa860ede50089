// The pool rules that every pooled manager relies on: which free object a request gets, the
// order in which removals and recycling leave the lists, that the capacity is no limit, and that
// clear deletes each object exactly once.

#include "Game/World/Elements/ElementPool.h"
#include "Game/World/Elements/ObjectPool.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace
{
struct Pooled
{
    explicit Pooled(char name, std::vector<char>* deleted = nullptr) : name(name), deleted(deleted) {}
    // Reports the object's own deletion by name. The list therefore shows both the order of
    // deletions and whether one happened twice; without a list nothing is recorded.
    virtual ~Pooled()
    {
        if (deleted)
            deleted->push_back(name);
    }
    // Only notes the call. The recycling cases check that the pool passes 0 seconds, so that
    // objects disappear at once instead of fading.
    void vanish(float seconds)
    {
        hidden = true;
        vanishSeconds = seconds;
    }
    void update() { ++updates; }
    // Needs at least one update, so an object marked with finishes is still stepped once before
    // the pool may take it back.
    bool isFinished() const { return finishes && updates > 0; }

    char name;
    std::vector<char>* deleted;
    bool hidden = false;
    // Negative until vanish is called, which keeps an object that was never told to vanish apart
    // from one told to vanish in 0 seconds.
    float vanishSeconds = -1.0f;
    int updates = 0;
    bool finishes = false;
};

using Pool = ObjectPool<Pooled>;

// Joins the names in list order, so comparing the text checks the position of each entry and not
// just which objects are present.
std::string names(const std::vector<Pool::Entry>& list)
{
    std::string text;
    for (const Pool::Entry& entry : list)
        text += entry.object->name;
    return text;
}

// One row of the table: run changes the pool, and active and free are the expected lists as text.
// The vector it receives holds the objects in the order they were added, so o[0] is a and o[3] is
// d, wherever the pool has moved them since.
struct PoolCase
{
    const char* what;
    std::function<void(Pool&, std::vector<Pooled*>&)> run;
    const char* active;
    const char* free;
};
}

TEST(ObjectPoolTest, ListsAfterEachOperationFollowThePoolRules)
{
    // Every case starts with a (type 1), b (type 1), c (type 2), d (type 1) added in that order.
    const PoolCase cases[] = {
        {"release then acquire of another type finds nothing and keeps the free one",
         [](Pool& pool, std::vector<Pooled*>& o) {
             // Removal fills the gap with the last active entry instead of shifting: abcd without
             // a becomes dbc. The freed object goes to the end of the free list.
             pool.release(o[0], 1);
             EXPECT_EQ(pool.acquire(2), nullptr);
         },
         "dbc", "a"},
        {"the front-most free object of the type is handed out",
         [](Pool& pool, std::vector<Pooled*>& o) {
             pool.release(o[1], 1);
             pool.release(o[2], 2);
             pool.release(o[0], 1);
             // The free list is b, c, a here. Both b and a have type 1, and b is nearer the front;
             // the last entry a then takes its place, leaving ac.
             EXPECT_EQ(pool.acquire(1), o[1]);
         },
         "db", "ac"},
        {"acquire swaps the free list's last entry into the gap",
         [](Pool& pool, std::vector<Pooled*>& o) {
             pool.release(o[0], 1);
             pool.release(o[1], 1);
             pool.release(o[2], 2);
             // From abc the first entry is taken and c moves into its slot, giving cb. The
             // activate case below starts from the same lists but closes the gap in order, giving
             // bc.
             EXPECT_EQ(pool.acquire(1), o[0]);
         },
         "da", "cb"},
        {"activate keeps the free order",
         [](Pool& pool, std::vector<Pooled*>& o) {
             pool.release(o[0], 1);
             pool.release(o[1], 1);
             pool.release(o[2], 2);
             pool.activate(o[0]);
         },
         "da", "bc"},
        {"activate of an object that is not free changes nothing",
         [](Pool& pool, std::vector<Pooled*>& o) { pool.activate(o[0]); }, "abcd", ""},
        {"release with the wrong type id changes nothing",
         [](Pool& pool, std::vector<Pooled*>& o) { pool.release(o[2], 1); }, "abcd", ""},
        {"release of a free object changes nothing",
         [](Pool& pool, std::vector<Pooled*>& o) {
             pool.release(o[0], 1);
             // If the second release counted, a would stand in the free list twice and could be
             // handed out to two users or deleted twice.
             pool.release(o[0], 1);
         },
         "dbc", "a"},
        {"destroy of a free object changes nothing",
         [](Pool& pool, std::vector<Pooled*>& o) {
             pool.release(o[0], 1);
             pool.destroy(o[0], 1);
         },
         "dbc", "a"},
        {"destroy deletes and swaps the last active entry in",
         [](Pool& pool, std::vector<Pooled*>& o) { pool.destroy(o[1], 1); }, "adc", ""},
        {"recycleAll leaves first, last, second-to-last ... each hidden at once",
         [](Pool& pool, std::vector<Pooled*>& o) {
             // Freeing slot 0 again and again gives this order: a goes and d moves in, d goes and
             // c moves in, then c, then b.
             pool.recycleAll();
             for (Pooled* object : o)
             {
                 EXPECT_TRUE(object->hidden);
                 EXPECT_EQ(object->vanishSeconds, 0.0f);
             }
         },
         "", "adcb"},
        {"recycleAllExcept frees the other types last first, swapping the last active entry in",
         [](Pool& pool, std::vector<Pooled*>& o) {
             // The walk runs from the back: d is freed, c stays, b is freed and c moves into its
             // slot, then a is freed and c ends up at the front.
             pool.recycleAllExcept({2});
             EXPECT_FALSE(o[2]->hidden);
             EXPECT_TRUE(o[0]->hidden);
             EXPECT_EQ(o[3]->vanishSeconds, 0.0f);
         },
         "c", "dba"},
        {"recycleAllExcept keeping every type present frees nothing",
         [](Pool& pool, std::vector<Pooled*>&) { pool.recycleAllExcept({1, 2}); }, "abcd", ""},
        {"an object finishing in the update is freed that step and the swapped-in one still updates",
         [](Pool& pool, std::vector<Pooled*>& o) {
             o[1]->finishes = true;
             // When b is freed, d moves into slot 1. A walk that simply went on to slot 2 would
             // leave d without its update, hence the count of exactly one for each object.
             pool.updateAndRecycle();
             for (Pooled* object : o)
                 EXPECT_EQ(object->updates, 1) << object->name;
         },
         "adc", "b"},
    };
    for (const PoolCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        // Declared before the pool because locals are destroyed in reverse order: the pool's
        // destructor deletes objects that still write to this list.
        std::vector<char> deleted;
        // Room for two while four are added, so each case also runs with lists that have outgrown
        // the reserved size.
        Pool pool(2);
        std::vector<Pooled*> objects;
        const int types[] = {1, 1, 2, 1};
        for (int index = 0; index < 4; ++index)
        {
            objects.push_back(new Pooled(static_cast<char>('a' + index), &deleted));
            pool.add(objects.back(), types[index]);
        }
        c.run(pool, objects);
        EXPECT_EQ(names(pool.getActive()), c.active);
        EXPECT_EQ(names(pool.getFree()), c.free);
        for (const Pool::Entry& entry : pool.getFree())
            EXPECT_TRUE(pool.isFree(entry.object));
        for (const Pool::Entry& entry : pool.getActive())
            EXPECT_FALSE(pool.isFree(entry.object));
    }
}

TEST(ObjectPoolTest, CapacityOnlyReservesAndClearDeletesEachObjectOnce)
{
    std::vector<char> deleted;
    {
        Pool pool(1000);
        pool.recycleAll(); // on an empty pool: nothing
        EXPECT_TRUE(pool.getFree().empty());
        for (int index = 0; index < 1001; ++index)
            pool.add(new Pooled('x', &deleted), 7);
        EXPECT_EQ(pool.getActive().size(), 1001u);
        pool.clear();
        EXPECT_TRUE(pool.getActive().empty());
        EXPECT_EQ(deleted.size(), 1001u);

        // A cleared pool must be usable again. One object is left active and one free, so the next
        // clear has to delete from both lists: 1001 + 2 = 1003.
        pool.add(new Pooled('a', &deleted), 1);
        pool.add(new Pooled('b', &deleted), 1);
        pool.release(pool.getActive().front().object, 1);
        pool.clear();
        EXPECT_TRUE(pool.getActive().empty());
        EXPECT_TRUE(pool.getFree().empty());
        EXPECT_EQ(deleted.size(), 1003u);
        pool.add(new Pooled('c', &deleted), 1);
    }
    // The destructor clears what is left: c, and nothing a second time.
    EXPECT_EQ(std::string(deleted.begin() + 1001, deleted.end()), "bac");
}

namespace
{
class CountingElement : public Element
{
public:
    // The cast gives the null argument a definite pointer type, which selects the constructor
    // taking an XmlElement.
    CountingElement() : Element(static_cast<XmlElement*>(nullptr)) {}
    void refresh() override { ++refreshes; }
    int onContact(btCollisionShape*, ContactElement*, btCollisionShape*, const Ogre::Vector3&) override { return 1; }
    int refreshes = 0;
};
}

TEST(ObjectPoolTest, ElementPoolRefreshesWhatItAdds)
{
    ElementPool pool(4);
    CountingElement* element = new CountingElement();
    pool.add(element, 3);
    EXPECT_EQ(element->refreshes, 1);
    pool.release(element, 3);
    EXPECT_EQ(pool.acquire(3), element);
    EXPECT_EQ(element->refreshes, 1); // handing out again is no add
}

TEST(ObjectPoolTest, AStepThatChangesTheListsStepsEachActiveObjectOnce)
{
    // a..d active, e free. While a is stepped it brings e back, frees c (not reached yet) and adds
    // enough objects to move the list's storage; b, stepped next, frees a (already stepped) and
    // d finishes. Each object still active when its turn comes is stepped exactly once, c never.
    std::vector<char> deleted;
    Pool pool(4);
    std::vector<Pooled*> o;
    for (char name : std::string("abcde"))
    {
        o.push_back(new Pooled(name, &deleted));
        pool.add(o.back(), 1);
    }
    pool.release(o[4], 1);
    o[3]->finishes = true;
    std::vector<Pooled*> added;
    std::string order;
    pool.stepAndRecycle(
        [&](Pooled* object) {
            order += object->name;
            object->update();
            if (object == o[0])
            {
                pool.activate(o[4]);
                pool.release(o[2], 1);
                for (int index = 0; index < 64; ++index)
                {
                    added.push_back(new Pooled('n', &deleted));
                    pool.add(added.back(), 2);
                }
            }
            else if (object == o[1])
                pool.release(o[0], 1);
        },
        [](Pooled* object) { return object->isFinished(); });
    EXPECT_EQ(o[0]->updates, 1);
    EXPECT_EQ(o[1]->updates, 1);
    EXPECT_EQ(o[2]->updates, 0);
    EXPECT_EQ(o[3]->updates, 1);
    EXPECT_EQ(o[4]->updates, 1);
    // When b frees a, the last added object moves into slot 0, which the walk has already passed.
    // It must still get its step, so progress cannot be judged by the index alone.
    for (const Pooled* object : added)
        EXPECT_EQ(object->updates, 1);
    // The 4 are a, b, d and e; with the 64 added objects that makes 68 steps. The total also rules
    // out a second step for any of them.
    EXPECT_EQ(order.size(), 4u + added.size());
    EXPECT_TRUE(pool.isFree(o[0]) && pool.isFree(o[2]) && pool.isFree(o[3]));

    // The same care for a plain walk, also when a step deletes objects, and for a walk started
    // from inside another one.
    int walks = 0;
    pool.forEachActive([&](Pooled* object) {
        ++object->updates;
        if (object == o[1])
        {
            // This deletes e for good, so o[4] must not be used from here on and the outer walk
            // must not reach it afterwards.
            pool.destroy(o[4], 1);
            pool.forEachActive([&](Pooled*) { ++walks; });
        }
    });
    EXPECT_EQ(o[1]->updates, 2);
    // The inner walk starts after e is gone and sees b and the 64 added objects, 65 in all, which
    // is also the size once the outer walk ends.
    EXPECT_EQ(walks, static_cast<int>(pool.getActive().size()));
    for (const Pooled* object : added)
        EXPECT_EQ(object->updates, 2);
    EXPECT_EQ(deleted.size(), 1u);
}

TEST(ObjectPoolTest, ReleasingByTypeAnswersTheFormerIndexOrNone)
{
    // The objects in this test get no deletion list; the pool's destructor still deletes them.
    Pool pool(7);
    // An empty active list has no entry of any type.
    EXPECT_EQ(pool.releaseType(1), -1);
    auto* a = new Pooled('a');
    auto* b = new Pooled('b');
    auto* c = new Pooled('c');
    pool.add(a, 1);
    pool.add(b, 2);
    pool.add(c, 3);
    EXPECT_EQ(pool.releaseType(4), -1);
    // The answer is the slot a held before its removal. Since 0 is a valid slot, a missing type
    // has to be reported as -1.
    EXPECT_EQ(pool.releaseType(1), 0);
    EXPECT_EQ(names(pool.getActive()), "cb");
    EXPECT_EQ(names(pool.getFree()), "a");
    EXPECT_EQ(pool.acquire(1), a);
    pool.releaseAll();
    EXPECT_TRUE(pool.getActive().empty());
    EXPECT_EQ(pool.getFree().size(), 3u);
}
