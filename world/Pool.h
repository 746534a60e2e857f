#pragma once
#include <cstdint>

// A fixed pool of records whose slot index is the record's id. Each record carries its own
// isUsed flag; count is the high-water mark (every slot at or above it is free), firstFree the
// lowest slot that may be free (Capacity once the pool is full), serial the owner's next serial
// number. Nothing is allocated: records are taken and freed in place.
template <typename Record, int Capacity>
struct Pool {
    static constexpr int kCapacity = Capacity;

    Record records[Capacity];
    int32_t count = 0;
    int32_t firstFree = 0;
    int32_t serial = 0;

    Record& operator[](int id) { return records[id]; }
    const Record& operator[](int id) const { return records[id]; }

    bool isValid(int id) const { return id >= 0 && id < Capacity; }
    bool isUsed(int id) const { return isValid(id) && id < count && records[id].isUsed != 0; }
    bool isFull() const { return firstFree >= Capacity; }

    // Takes the hinted slot and marks it used; -1 when the pool is full (nothing changes).
    int take() {
        if (firstFree < 0 || firstFree >= Capacity) return -1;
        const int id = firstFree;
        if (id >= count) count = id + 1;
        records[id].isUsed = 1;
        firstFree = nextFreeAbove(id);
        return id;
    }

    // Takes a given slot: the slots between the old count and it become free ones, the hint
    // the lowest free slot. -1 for a slot outside the pool.
    int takeAt(int id) {
        if (!isValid(id)) return -1;
        if (id >= count) {
            for (int i = count; i <= id; ++i) records[i].isUsed = 0;
            count = id + 1;
        }
        records[id].isUsed = 1;
        firstFree = nextFreeAbove(-1);
        return id;
    }

    // Frees a used slot; the count shrinks past every free slot at its top.
    void free(int id) {
        if (!isUsed(id)) return;
        records[id].isUsed = 0;
        if (id < firstFree) firstFree = id;
        if (id == count - 1)
            while (count > 0 && records[count - 1].isUsed == 0) --count;
        if (firstFree > count) firstFree = count;
    }

    // Empty: counters 0 and every slot free.
    void clear() {
        count = 0;
        firstFree = 0;
        serial = 0;
        for (Record& r : records) r.isUsed = 0;
    }

    // The lowest free slot above id, where the slot at the count counts as free.
    int nextFreeAbove(int id) const {
        int i = id + 1;
        while (i < count && records[i].isUsed != 0) ++i;
        return i;
    }
};
