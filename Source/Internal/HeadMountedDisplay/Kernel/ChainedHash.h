#pragma once
// An open-addressing hash table whose collisions are chained inside its one block of entries:
// each chain starts at its home index, so a lookup touches no other allocation. The table grows
// by doubling before it passes 80 % load. It has no lock: its owner locks it.

#include "HeadMountedDisplay/Kernel/Allocator.h"
#include "HeadMountedDisplay/Kernel/String.h"

#include <stdint.h>
#include <new>

namespace CVR {

// Index of the highest set bit (0 for 0 and 1).
inline int highestBitIndex(uint32_t value)
{
    int index = 0;
    while (value >>= 1)
        ++index;
    return index;
}

struct PointerHash
{
    static uint32_t hash(const void* pointer)
    {
        const uintptr_t p = reinterpret_cast<uintptr_t>(pointer);
        return static_cast<uint32_t>(p ^ (p >> 6));
    }
    template <class P>
    static bool equal(P a, P b) { return a == b; }
};

struct StringHash
{
    static uint32_t hash(const String& key) { return key.hash(); }
    static bool equal(const String& a, const String& b) { return a == b; }
};

template <class Key, class Value, class HashPolicy>
class ChainedHash
{
public:
    struct Entry
    {
        int32_t next; // -2 empty, -1 end of the chain, else the next entry of the chain
        int32_t home; // hash AND mask of the key
        Key key;
        Value value;
        bool isEmpty() const { return next == -2; }
    };

    ChainedHash() = default;
    ~ChainedHash() { clear(); }
    ChainedHash(const ChainedHash&) = delete;
    ChainedHash& operator=(const ChainedHash&) = delete;

    int count() const { return table ? table->count : 0; }
    int capacity() const { return table ? table->mask + 1 : 0; }
    bool isEmpty() const { return count() == 0; }

    void add(const Key& key, const Value& value) { add(key, value, HashPolicy::hash(key)); }

    void add(const Key& key, const Value& value, uint32_t hash)
    {
        if (!table)
            setCapacity(8);
        else if ((table->mask + 1) * 4 < table->count * 5)
            setCapacity((table->mask + 1) * 2);
        insert(key, value, hash);
    }

    // Replaces the value of an existing key, or adds it.
    void set(const Key& key, const Value& value)
    {
        if (Entry* entry = find(key))
            entry->value = value;
        else
            add(key, value);
    }

    Entry* find(const Key& key) const
    {
        int previous = -1;
        const int index = findIndex(key, &previous);
        return index < 0 ? nullptr : &table->entries()[index];
    }

    Value* findValue(const Key& key) const
    {
        Entry* entry = find(key);
        return entry ? &entry->value : nullptr;
    }

    bool remove(const Key& key)
    {
        int previous = -1;
        const int index = findIndex(key, &previous);
        if (index < 0)
            return false;
        Entry* entries = table->entries();
        Entry& entry = entries[index];
        const int home = static_cast<int>(HashPolicy::hash(key) & static_cast<uint32_t>(table->mask));
        if (index == home && entry.next != -1)
        {
            // The chain's head goes: its successor moves into the home slot.
            const int successor = entry.next;
            entry.key = entries[successor].key;
            entry.value = entries[successor].value;
            entry.next = entries[successor].next;
            clearEntry(entries[successor]);
        }
        else
        {
            if (previous >= 0)
                entries[previous].next = entry.next;
            clearEntry(entry);
        }
        --table->count;
        return true;
    }

    void clear() { setCapacity(0); }

    // c = 0 frees the table; otherwise at least 8 and a power of two.
    void setCapacity(int newCapacity)
    {
        Table* old = table;
        if (newCapacity <= 0)
        {
            table = nullptr;
            freeTable(old);
            return;
        }
        int capacity = 8;
        if (newCapacity >= 8)
            capacity = 1 << (highestBitIndex(static_cast<uint32_t>(newCapacity - 1)) + 1);
        if (old && old->count > capacity)
            return; // would not hold the entries
        table = allocateTable(capacity);
        if (old)
        {
            Entry* entries = old->entries();
            for (int i = 0; i <= old->mask; ++i)
            {
                if (!entries[i].isEmpty())
                    insert(entries[i].key, entries[i].value, HashPolicy::hash(entries[i].key));
            }
            freeTable(old);
        }
    }

    // Iteration over occupied entries: first index, then next index after i; -1 at the end.
    int firstIndex() const { return nextIndex(-1); }
    int nextIndex(int index) const
    {
        if (!table)
            return -1;
        for (int i = index + 1; i <= table->mask; ++i)
        {
            if (!table->entries()[i].isEmpty())
                return i;
        }
        return -1;
    }
    Entry& entryAt(int index) const { return table->entries()[index]; }

private:
    struct Table
    {
        int count;
        int mask;
        Entry* entries() const { return reinterpret_cast<Entry*>(const_cast<Table*>(this) + 1); }
    };
    static_assert(alignof(Entry) <= sizeof(Table), "the entries follow the header directly");

    static Table* allocateTable(int capacity)
    {
        void* block = Allocator::current()->allocate(sizeof(Table) + sizeof(Entry) * static_cast<size_t>(capacity));
        Table* table = static_cast<Table*>(block);
        table->count = 0;
        table->mask = capacity - 1;
        Entry* entries = table->entries();
        for (int i = 0; i < capacity; ++i)
        {
            Entry* entry = new (&entries[i]) Entry{};
            entry->next = -2;
            entry->home = 0;
        }
        return table;
    }

    static void freeTable(Table* table)
    {
        if (!table)
            return;
        Entry* entries = table->entries();
        for (int i = 0; i <= table->mask; ++i)
            entries[i].~Entry();
        Allocator::current()->free(table);
    }

    static void clearEntry(Entry& entry)
    {
        entry.key = Key();
        entry.value = Value();
        entry.next = -2;
        entry.home = 0;
    }

    void insert(const Key& key, const Value& value, uint32_t hash)
    {
        Entry* entries = table->entries();
        const int mask = table->mask;
        ++table->count;
        const int h = static_cast<int>(hash & static_cast<uint32_t>(mask));
        Entry& atHome = entries[h];
        if (atHome.isEmpty())
        {
            atHome.next = -1;
            atHome.home = h;
            atHome.key = key;
            atHome.value = value;
            return;
        }
        int empty = (h + 1) & mask;
        while (!entries[empty].isEmpty())
            empty = (empty + 1) & mask;
        if (atHome.home == h)
        {
            // The occupant heads this chain: it moves out and the new entry heads the chain.
            entries[empty] = atHome;
            atHome.key = key;
            atHome.value = value;
            atHome.next = empty;
        }
        else
        {
            // The occupant belongs to another chain: relink it from its predecessor.
            int predecessor = atHome.home;
            while (entries[predecessor].next != h)
                predecessor = entries[predecessor].next;
            entries[empty] = atHome;
            entries[predecessor].next = empty;
            atHome.key = key;
            atHome.value = value;
            atHome.next = -1;
        }
        atHome.home = h;
    }

    int findIndex(const Key& key, int* previous) const
    {
        *previous = -1;
        if (!table)
            return -1;
        Entry* entries = table->entries();
        const int h = static_cast<int>(HashPolicy::hash(key) & static_cast<uint32_t>(table->mask));
        if (entries[h].isEmpty() || entries[h].home != h)
            return -1;
        for (int index = h; index != -1; index = entries[index].next)
        {
            if (entries[index].home == h && HashPolicy::equal(entries[index].key, key))
                return index;
            *previous = index;
        }
        return -1;
    }

    Table* table = nullptr;
};

} // namespace CVR
