#pragma once
// A growable array of plain values (mostly references to runtime objects) on the runtime
// allocator. It has no lock: its owner locks it.

#include "HeadMountedDisplay/Kernel/Allocator.h"

#include <string.h>

namespace CVR {

template <class T>
class ArrayData
{
public:
    ArrayData() = default;
    ~ArrayData() { reserve(0); }
    ArrayData(const ArrayData&) = delete;
    ArrayData& operator=(const ArrayData&) = delete;

    int size() const { return count; }
    int capacity() const { return allocated; }
    T& operator[](int index) { return data[index]; }
    const T& operator[](int index) const { return data[index]; }

    void pushBack(const T& value)
    {
        const int newSize = count + 1;
        if (newSize >= allocated)
            reserve(newSize + newSize / 4);
        data[count] = value;
        count = newSize;
    }

    // c > 0: storage for c elements raised to a multiple of 4; 0 frees the storage.
    void reserve(int newCapacity)
    {
        if (newCapacity <= 0)
        {
            Allocator::current()->free(data);
            data = nullptr;
            allocated = 0;
            count = 0;
            return;
        }
        newCapacity = (newCapacity + 3) & ~3;
        const size_t bytes = static_cast<size_t>(newCapacity) * sizeof(T);
        data = static_cast<T*>(data ? Allocator::current()->reallocate(data, bytes) : Allocator::current()->allocate(bytes));
        allocated = newCapacity;
        if (count > allocated)
            count = allocated;
    }

    void resize(int newSize)
    {
        if (newSize > allocated)
            reserve(newSize);
        else if (newSize < allocated / 2)
            reserve(newSize);
        for (int i = count; i < newSize; ++i)
            data[i] = T();
        count = newSize;
    }

    // Removes the element and closes the gap, keeping the order of the others.
    void removeAt(int index)
    {
        if (index < 0 || index >= count)
            return;
        memmove(static_cast<void*>(data + index), static_cast<const void*>(data + index + 1),
                static_cast<size_t>(count - index - 1) * sizeof(T));
        --count;
    }

    // Releases every element's reference from the last to the first and frees the storage.
    void releaseAll()
    {
        for (int i = count - 1; i >= 0; --i)
        {
            if (data[i])
                data[i]->release();
        }
        reserve(0);
    }

private:
    T* data = nullptr;
    int count = 0;
    int allocated = 0;
};

} // namespace CVR
