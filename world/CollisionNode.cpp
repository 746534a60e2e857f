/*
 * Drops an entry's own references without touching its neighbours in the list.
 */
#include "world/CollisionNode.h"

void CollisionNode::clear() {
    plane = -1;
    block = -1;
    prev = -1;
    next = -1;
}
