/*
 * Links the living objects into a stack through outer_. They must be destroyed in reverse order,
 * and the path text must outlive its object, since only the pointer is kept.
 */
#include "engine/ItemNameSource.h"

namespace {
const ItemNameSource* innermost = nullptr;
}

ItemNameSource::ItemNameSource(const char* path) : path_(path), outer_(innermost) { innermost = this; }

ItemNameSource::~ItemNameSource() { innermost = outer_; }

const char* ItemNameSource::current() { return innermost && innermost->path_ ? innermost->path_ : nullptr; }
