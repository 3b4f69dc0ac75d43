#pragma once

#include <QTypeInfo>
#include <QtGlobal>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <type_traits>

// A contiguous array for the big per-row tables of a model or a view, which grow a batch at a time in a flood. A plain
// vector doubles in one step: it moves every element in the batch that crosses its capacity and pays there the first
// touch of every page it moves them to, which costs tens of microseconds a page on a virtual machine. This array
// allocates its successor (twice its capacity) once it is seven eighths full and, as its demand climbs further, writes
// one byte into each page of the successor that the move will write, in slices proportional to the growth; the move is
// then one memcpy into resident memory. Pages past the moved elements are touched as elements come, a batch at a time.
//
// Demand: by default the size; an owner that lays its contents out afresh over the whole array when it grows (a row
// order with room at both ends) passes Pacing::ByDemand, tells the size it is heading for with anticipate(), and has
// the whole successor made resident ahead.
//
// Elements move by memcpy, so T must be relocatable. Pointers into the array hold until the next call that grows it.
// Not copyable. Threads: one at a time.
template <typename T> class GrowAheadArray
{
    static_assert(QTypeInfo<T>::isRelocatable || std::is_trivially_copyable<T>::value, "elements move by memcpy");

public:
    enum class Pacing { BySize, ByDemand };

    explicit GrowAheadArray(Pacing pacing = Pacing::BySize)
        : m_pacing(pacing)
    {
    }
    ~GrowAheadArray()
    {
        destroy(0, m_size);
        std::free(m_data);
        std::free(m_next);
    }
    GrowAheadArray(const GrowAheadArray&) = delete;
    GrowAheadArray& operator=(const GrowAheadArray&) = delete;

    int size() const { return m_size; }
    bool isEmpty() const { return m_size == 0; }
    int capacity() const { return m_capacity; }
    // The capacity taken when the array next grows to at most that size: its successor's.
    int nextCapacity() const { return m_next ? m_nextCapacity : grownCapacity(m_capacity, m_capacity + 1); }
    // Whether the successor is there, and how many of its bytes were touched ahead (for tests).
    bool hasSuccessor() const { return m_next != nullptr; }
    qint64 touchedAhead() const { return qint64(m_touched); }

    T* data() { return m_data; }
    const T* data() const { return m_data; }
    const T* constData() const { return m_data; }
    T* begin() { return m_data; }
    T* end() { return m_data + m_size; }
    const T* begin() const { return m_data; }
    const T* end() const { return m_data + m_size; }
    const T* cbegin() const { return m_data; }
    const T* cend() const { return m_data + m_size; }
    T& operator[](int i)
    {
        Q_ASSERT(i >= 0 && i < m_size);
        return m_data[i];
    }
    const T& operator[](int i) const { return at(i); }
    const T& at(int i) const
    {
        Q_ASSERT(i >= 0 && i < m_size);
        return m_data[i];
    }

    void append(const T& value)
    {
        if (m_size == m_capacity) {
            const T copy(value); // value may live in the array
            grow(m_size + 1);
            new (m_data + m_size) T(copy);
        } else {
            new (m_data + m_size) T(value);
        }
        ++m_size;
        paceBySize();
    }
    // New elements are copies of value.
    void resize(int size, const T& value = T())
    {
        Q_ASSERT(size >= 0);
        if (size < m_size) {
            destroy(size, m_size);
        } else if (size > m_size) {
            const T copy(value);
            reserveFor(size);
            std::uninitialized_fill(m_data + m_size, m_data + size, copy);
        }
        m_size = size;
        paceBySize();
    }
    // New elements are left unwritten, so that their pages are touched only when the owner first writes them.
    void resizeForOverwrite(int size)
    {
        static_assert(std::is_trivial<T>::value, "only plain values may stay unwritten");
        Q_ASSERT(size >= 0);
        reserveFor(size);
        m_size = size;
        paceBySize();
    }
    // size elements, each a copy of value.
    void fill(const T& value, int size)
    {
        const T copy(value);
        resize(size, copy);
        std::fill(m_data, m_data + m_size, copy);
    }
    void insert(int position, int count, const T& value)
    {
        Q_ASSERT(position >= 0 && position <= m_size && count >= 0);
        const T copy(value);
        reserveFor(m_size + count);
        if (position < m_size) {
            std::memmove(static_cast<void*>(m_data + position + count), static_cast<const void*>(m_data + position),
                sizeof(T) * size_t(m_size - position));
        }
        std::uninitialized_fill(m_data + position, m_data + position + count, copy);
        m_size += count;
        paceBySize();
    }
    void remove(int position, int count)
    {
        Q_ASSERT(position >= 0 && count >= 0 && position + count <= m_size);
        destroy(position, position + count);
        if (count > 0 && position + count < m_size) {
            std::memmove(static_cast<void*>(m_data + position), static_cast<const void*>(m_data + position + count),
                sizeof(T) * size_t(m_size - position - count));
        }
        m_size -= count;
    }
    // The elements go; the memory stays for the rows to come.
    void clear()
    {
        destroy(0, m_size);
        m_size = 0;
    }

    // The size the owner is heading for: as it climbs from seven eighths of the capacity to the capacity, the
    // successor is made resident a slice at a time.
    void anticipate(int demand)
    {
        if (demand <= m_capacity - m_capacity / 8) {
            return;
        }
        if (demand > m_capacity) {
            return; // the next growth moves it all at once anyway
        }
        if (!m_next) {
            m_nextCapacity = grownCapacity(m_capacity, m_capacity + 1);
            m_next = static_cast<T*>(std::malloc(sizeof(T) * size_t(m_nextCapacity)));
            if (!m_next) {
                throw std::bad_alloc();
            }
            m_touched = 0;
        }
        const size_t region = sizeof(T) * size_t(m_pacing == Pacing::ByDemand ? m_nextCapacity : m_capacity);
        const int start = m_capacity - m_capacity / 8;
        const size_t target = size_t(double(region) * double(demand - start) / double(m_capacity - start));
        volatile char* const bytes = reinterpret_cast<char*>(m_next);
        size_t at = m_touched;
        for (; at < target && at < region; at += pageSize) {
            bytes[at] = 0;
        }
        m_touched = at;
    }

private:
    static const size_t pageSize = 4096;

    // Twice the capacity; a jump past that gets half as much again as room for the rows that follow.
    static int grownCapacity(int capacity, int size)
    {
        const int doubled = std::max(2 * capacity, 16);
        return size <= doubled ? doubled : size + size / 2;
    }

    void paceBySize()
    {
        if (m_pacing == Pacing::BySize) {
            anticipate(m_size);
        }
    }
    void reserveFor(int size)
    {
        if (size > m_capacity) {
            grow(size);
        }
    }
    void grow(int size)
    {
        T* target = m_next;
        int capacity = m_nextCapacity;
        if (!target || size > capacity) {
            std::free(m_next);
            capacity = grownCapacity(m_capacity, size);
            target = static_cast<T*>(std::malloc(sizeof(T) * size_t(capacity)));
            if (!target) {
                m_next = nullptr;
                throw std::bad_alloc();
            }
        }
        if (m_size > 0) {
            std::memcpy(static_cast<void*>(target), static_cast<const void*>(m_data), sizeof(T) * size_t(m_size));
        }
        std::free(m_data);
        m_data = target;
        m_capacity = capacity;
        m_next = nullptr;
        m_nextCapacity = 0;
        m_touched = 0;
    }
    void destroy(int first, int last)
    {
        if (!std::is_trivially_destructible<T>::value) {
            for (int i = first; i < last; ++i) {
                m_data[i].~T();
            }
        }
    }

    T* m_data = nullptr; // owned, m_capacity elements, the first m_size constructed
    int m_size = 0;
    int m_capacity = 0;
    T* m_next = nullptr; // owned, the successor: m_nextCapacity elements, none constructed, m_touched bytes touched
    int m_nextCapacity = 0;
    size_t m_touched = 0;
    const Pacing m_pacing;
};
