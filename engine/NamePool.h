#pragma once
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "engine/ClassTag.h"
#include "engine/FileHelpers.h"
#include "engine/ItemArchive.h"

// A node of a pool's name tree: node k belongs to the k-th item loaded.
struct NameNode {
    char name[64];
    int32_t index;
    NameNode* left;
    NameNode* right;
};

// A fixed pool of items loaded on first use by name, in one block: the name nodes, the items,
// then the data pool that the items borrow their memory from. The name tree is an unbalanced
// binary search tree in unsigned byte order; nodes are never removed.
template <typename Item>
class NamePool {
public:
    struct Texts {
        const char* overflow;       // needed, available
        const char* noMemory;       // size
        const char* zeroCapacity;
        const char* full;           // count
        const char* nameTooLong;    // name
    };

    NamePool() { clear(); }
    ~NamePool() { release(); }
    NamePool(const NamePool&) = delete;
    NamePool& operator=(const NamePool&) = delete;

    // Bytes of the block for a capacity and a pool: the records at their own size, the pool
    // as given.
    static int64_t dataSizeBy(int capacity, int poolBytes) {
        return int64_t(capacity > 0 ? capacity : 0) * int64_t(sizeof(NameNode) + sizeof(Item)) +
               (poolBytes > 0 ? poolBytes : 0);
    }

    void clear() {
        dataSize = 0;
        dataMemory = nullptr;
        owned = 0;
        folder[0] = '\0';
        sourceKind = 0;
        capacity = 0;
        nodes = nullptr;
        items = nullptr;
        count = 0;
        poolSize = 0;
        poolBase = nullptr;
        poolUsed = 0;
    }

    void release() {
        for (int i = 0; i < capacity && items; ++i) items[i].~Item();
        if (owned) std::free(dataMemory);
        clear();
    }

    void initBy(int newCapacity, int kind, int poolBytes, void* reservedMemory, int reservedSize, const ClassTag& tag,
                const Texts& texts) {
        release();
        if (newCapacity < 0) newCapacity = 0;
        if (poolBytes < 0) poolBytes = 0;
        const int64_t size = dataSizeBy(newCapacity, poolBytes);
        if (size > INT32_MAX) tag.errorTermination(texts.noMemory, INT32_MAX);
        if (reservedMemory) {
            if (reservedSize < size) tag.errorTermination(texts.overflow, static_cast<int>(size), reservedSize);
            dataMemory = static_cast<unsigned char*>(reservedMemory);
            owned = 0;
        } else {
            dataMemory = static_cast<unsigned char*>(std::malloc(size > 0 ? static_cast<size_t>(size) : 1));
            if (!dataMemory) tag.errorTermination(texts.noMemory, static_cast<int>(size));
            owned = 1;
        }
        dataSize = static_cast<int32_t>(size);
        sourceKind = kind;
        capacity = newCapacity;
        nodes = reinterpret_cast<NameNode*>(dataMemory);
        std::memset(static_cast<void*>(nodes), 0, sizeof(NameNode) * size_t(capacity));
        items = reinterpret_cast<Item*>(dataMemory + sizeof(NameNode) * size_t(capacity));
        for (int i = 0; i < capacity; ++i) new (&items[i]) Item();
        poolSize = poolBytes;
        poolBase = dataMemory + (sizeof(NameNode) + sizeof(Item)) * size_t(capacity);
        poolUsed = 0;
        count = 0;
    }

    // Folds the request into the stored form; false for a name that names nothing (empty or
    // beginning with '.'). A name that cannot fit a node is a termination.
    static bool normalizeBy(const char* name, char (&out)[64], const ClassTag& tag, const Texts& texts) {
        if (!name || !name[0] || name[0] == '.') return false;
        size_t length = strnlen(name, sizeof out);
        if (length >= sizeof out) tag.errorTermination(texts.nameTooLong, name);
        std::memcpy(out, name, length + 1);
        toUpperPath(out);
        return true;
    }

    // The item of a stored name, or null; where a new node would go when absent.
    Item* findBy(const char* name, NameNode*** slot = nullptr) {
        if (count == 0) {
            if (slot) *slot = nullptr;
            return nullptr;
        }
        NameNode* node = &nodes[0];
        while (true) {
            int order = compareItemNames(name, node->name);
            if (order == 0) return &items[node->index];
            NameNode** next = order < 0 ? &node->left : &node->right;
            if (!*next) {
                if (slot) *slot = next;
                return nullptr;
            }
            node = *next;
        }
    }

    // Adds the name of the item just loaded into slot count, linking it where findBy ended.
    void addBy(const char* name, NameNode** slot) {
        NameNode& node = nodes[count];
        std::memset(node.name, 0, sizeof node.name);
        std::strcpy(node.name, name);
        node.index = count;
        node.left = node.right = nullptr;
        if (slot) *slot = &node;
        ++count;
    }

    // The item of a request, loaded into the next free item by load(item, key) on first use;
    // null for a name that names nothing.
    template <typename Load>
    Item* getBy(const char* name, const ClassTag& tag, const Texts& texts, Load load) {
        char key[64];
        if (!normalizeBy(name, key, tag, texts)) return nullptr;
        if (capacity == 0) tag.errorTermination("%s", texts.zeroCapacity);
        NameNode** slot = nullptr;
        if (Item* found = findBy(key, &slot)) return found;
        if (count >= capacity) tag.errorTermination(texts.full, count);
        Item& item = items[count];
        load(item, static_cast<const char*>(key));
        usePool(item.dataSize);
        addBy(key, slot);
        return &item;
    }

    // The loose file of a stored name: folder\NAME.ext, or NAME.ext without a folder.
    void filePathBy(char (&path)[512], const char* key, const char* ext) const {
        if (folder[0])
            std::snprintf(path, sizeof path, "%s\\%s.%s", folder, key, ext);
        else
            std::snprintf(path, sizeof path, "%s.%s", key, ext);
    }

    unsigned char* poolFree() const { return poolBase + poolUsed; }
    int poolLeft() const { return poolSize - poolUsed; }
    // Item blocks stay four-byte aligned whatever size a file gives.
    void usePool(int32_t bytes) {
        int64_t used = int64_t(poolUsed) + ((int64_t(bytes > 0 ? bytes : 0) + 3) & ~int64_t(3));
        poolUsed = static_cast<int32_t>(used > poolSize ? poolSize : used);
    }

    void releaseItems() {
        for (int i = 0; i < count; ++i) items[i].release();
        count = 0;
        poolUsed = 0;
    }

    int32_t dataSize;
    unsigned char* dataMemory;
    int32_t owned;
    char folder[256];
    int32_t sourceKind;
    int32_t capacity;
    NameNode* nodes;
    Item* items;
    int32_t count;
    int32_t poolSize;
    unsigned char* poolBase;
    int32_t poolUsed;
};
