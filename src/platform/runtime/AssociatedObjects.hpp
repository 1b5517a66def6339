#pragma once
// Values attached to objects under a key address, in a process-wide side table.
//
// Objects are the shared_ptr-held objects of the system. The table is keyed by the object's
// ownership (a weak_ptr ordered by owner_before), not by its address, so a new object that
// happens to get a dead object's address never sees that object's values. The values of an
// object that has gone away are dropped on the next call into the table: each call first
// removes the entries whose owner has expired. Keys are addresses (usually of a static
// variable); values are copies held in std::any, so a shared_ptr value is retained. The
// policy is recorded for the caller's intent; every value is kept by the table either way.
// Thread-safe.

#include <any>
#include <cstddef>
#include <memory>

namespace plat {

enum class AssociationPolicy { assign, retainNonatomic, copyNonatomic, retain, copy };

// Attaches value under key, replacing what was there; an empty value removes the entry.
void setAssociatedObject(const std::shared_ptr<const void>& object, const void* key, std::any value,
                         AssociationPolicy policy = AssociationPolicy::retain);
// The value attached under key, or an empty std::any.
std::any getAssociatedObject(const std::shared_ptr<const void>& object, const void* key);
// Removes every value attached to the object.
void removeAssociatedObjects(const std::shared_ptr<const void>& object);
// Entries still held (after dropping those of expired objects); for tests.
std::size_t associatedObjectCount();

} // namespace plat
