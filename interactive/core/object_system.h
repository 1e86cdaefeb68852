// The interactive procedure's object system: class records of operation slots, the class
// registry of prototypes, and the two base classes `RootObject` and `ChildList`.
//
// A class is a record of slots (`RootClass` and the records derived from it); every object's
// first field, `class_record`, designates its class record, shared by all objects of the class.
// New objects are clones of the class's prototype, which the `ClassRegistry` keeps.
//
// Invariants:
//  (1) A class record starts with a copy of its base class's record (slot 0 the registry,
//      slot 1 the main context, then the base's operations), some of them replaced, followed by
//      the class's own slots. Each record type derives from its base's record type, and its
//      size is its slot count times 8 (checked below for the two classes of this file).
//  (2) A derived operation reaches its base's version through the base prototype in the
//      registry: `registry_prototype(reg, base_word)->class_record->slot(...)`.
//  (3) Children of a `ChildList` form a ring: `first_child` leads to the first child, each
//      child's `next` to its next sibling, and the last child (flag `LAST_SIBLING`) has `next`
//      pointing back at the parent. A detached object has `LAST_SIBLING` and a null `next`.
//  (3a) Beside the ring each object keeps `parent` (the object whose ring it is in, null when
//      detached) and `last_child` (the child with `LAST_SIBLING`, null without children). Only
//      the ring operations of child_list.cpp change the ring, and they keep both, so finding a
//      parent and appending a child take constant time however many siblings there are.
//  (4) Objects, records and prototypes are trivially copyable plain records allocated from the
//      host's main pool; cloning copies them field by field.
//
// Results of operations: 0 success, 1 lack of memory (or refusal, as each derived slot says).
// Called only on the module thread. Uses only services reached through the service root.
#pragma once

#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>

#include "qor/host_calls.h"

namespace zq {

struct MainContext;
struct RootObject;
struct ChildList;

// ---- the class registry ----

// Registry words: where each class's prototype lives in the `ClassRegistry`.
enum class RegistryWord : int32_t {
  root_object = 1,
  child_list = 2,
  project_document = 3,
  window_base = 4,
  project_window = 5,
  task_info_dialog = 6,
  view_base = 7,
  gantt_view = 9,
  gantt_row = 10,
  arc_view = 11,
  table_view = 12,
  time_axis_view = 13,
  heading_view = 14,
  task_list = 20,
  gantt_bar = 22,
  early_bar = 23,
  actual_bar = 24,
  resource_bar = 25,
  baseline_bar = 26,
  segment_bar = 27,
};

inline constexpr int32_t kRegistryWords = 28;

// Word 0 is the main context; words 1 to 27 hold one prototype each (null when unregistered).
struct ClassRegistry {
  MainContext* context;                    // word 0
  RootObject* prototypes[kRegistryWords];  // indexed by registry word; [0] is never used
};

// The prototype in `word`, or null when that class is not registered.
inline RootObject* registry_prototype(const ClassRegistry* registry, RegistryWord word) {
  return registry->prototypes[static_cast<int32_t>(word)];
}

// Allocation flags of every object, record and prototype: zero-filled, may fail.
inline constexpr uint32_t kObjectAllocFlags = QOR_ALLOC_CONTEXT;

// ---- RootObject ----

struct RootClass {
  ClassRegistry* registry;  // slot 0
  MainContext* context;     // slot 1
  // slot 2: clone self into *out (allocated through alloc when *out is null); 0 or 1.
  int32_t (*clone)(RootObject* self, RootObject** out);
  // slot 3: destroy *object (when set) and clear the cell; 0.
  int32_t (*destroy)(RootObject** object);
  // slot 4: `size` zero-filled bytes from the run's object heap (object_heap.h), or null.
  void* (*alloc)(RootObject* self, int64_t size);
  // slot 5: free *pointer (when set, taken through alloc) and clear the cell.
  void (*release)(RootObject* self, void** pointer);
};
static_assert(sizeof(RootClass) == 6 * 8, "RootObject's class record has 6 slots");

struct RootObject {
  RootClass* class_record;  // the class this object belongs to
};

// ---- ChildList ----

// ChildList.flags bit: this object is the last child of its parent (or detached).
inline constexpr uint32_t LAST_SIBLING = 1u << 31;

struct ChildListClass : RootClass {
  using Base = RootClass;
  // slot 6: deep copy of self and its subtree into *out; 0, or the first failing result.
  int32_t (*copy_tree)(ChildList* self, ChildList** out);
  // slot 7: destroy every descendant and then *object; 0.
  int32_t (*destroy_tree)(ChildList** object);
  // slot 8: clone `prototype` into *out and append it as self's last child.
  int32_t (*create_child)(ChildList* self, ChildList* prototype, ChildList** out);
  // slot 9: append `child` as the last child; 0.
  int32_t (*append_child)(ChildList* self, ChildList* child);
  // slot 10: insert `child` before the index-th child (see child_list.cpp); 0.
  int32_t (*insert_child)(ChildList* self, ChildList* child, int32_t index);
  // slot 11: the parent, or null when detached.
  ChildList* (*parent)(ChildList* self);
  // slot 12: n levels down along first children (self for n <= 0), or null.
  ChildList* (*descendant)(ChildList* self, int32_t n);
  // slot 13: the parent taken n times, or null.
  ChildList* (*ancestor)(ChildList* self, int32_t n);
  // slot 14: the n-th child from 0, or null.
  ChildList* (*child_at)(ChildList* self, int32_t n);
};
static_assert(sizeof(ChildListClass) == 15 * 8, "ChildList's class record has 15 slots");

struct ChildList : RootObject {
  using Base = RootObject;
  uint32_t flags;          // LAST_SIBLING and derived classes' bits
  ChildList* first_child;  // first child, or null
  ChildList* next;         // next sibling; the parent for the last child; null when detached
  ChildList* parent;       // invariant (3a): the parent, null when detached
  ChildList* last_child;   // invariant (3a): the child with LAST_SIBLING, or null
};

// ---- typed access ----

// The class record of `object` seen as the record type `Record` of its class or a base of it.
template <class Record>
Record* class_of(const RootObject* object) {
  return static_cast<Record*>(object->class_record);
}

// The prototype in `word` as its object type (null when unregistered).
template <class Object>
Object* prototype_of(const ClassRegistry* registry, RegistryWord word) {
  return static_cast<Object*>(registry_prototype(registry, word));
}

// Clones `self` through its own clone slot into *out (null: a new object). 0 or 1.
template <class Object>
int32_t clone_object(Object* self, Object** out) {
  RootObject* cell = *out;
  int32_t rc = self->class_record->clone(self, &cell);
  *out = static_cast<Object*>(cell);
  return rc;
}

// Destroys *object through its own destroy slot and clears the cell.
template <class Object>
void destroy_object(Object** object) {
  if (*object == nullptr) return;
  RootObject* cell = *object;
  cell->class_record->destroy(&cell);
  *object = nullptr;
}

// The operation of every slot a class has no routine for: does nothing, result 0.
template <class... Args>
int32_t always_zero(Args...) {
  return 0;
}

// ---- the two base classes ----

// RootObject operations (the slots of its class record).
int32_t object_clone(RootObject* self, RootObject** out);
int32_t object_destroy(RootObject** object);
void* object_alloc(RootObject* self, int64_t size);
void object_release(RootObject* self, void** pointer);

// ChildList operations.
int32_t childlist_clone(RootObject* self, RootObject** out);
int32_t childlist_destroy(RootObject** object);
int32_t childlist_copy_tree(ChildList* self, ChildList** out);
int32_t childlist_destroy_tree(ChildList** object);
int32_t childlist_create_child(ChildList* self, ChildList* prototype, ChildList** out);
int32_t childlist_append_child(ChildList* self, ChildList* child);
int32_t childlist_insert_child(ChildList* self, ChildList* child, int32_t index);
ChildList* childlist_parent(ChildList* self);
ChildList* childlist_descendant(ChildList* self, int32_t n);
ChildList* childlist_ancestor(ChildList* self, int32_t n);
ChildList* childlist_child_at(ChildList* self, int32_t n);

// Make the prototype and class record of the class and store the prototype in its registry
// word. 0, or 1 when memory could not be had (nothing is stored then).
int32_t register_root_object(ClassRegistry* registry);
int32_t register_child_list(ClassRegistry* registry);

// ---- registering a derived class ----

// A zero-filled `T` from the main pool, or null.
template <class T>
T* allocate_record() {
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);
  void* memory = host_pool_allocate(qor_module_root->main_pool, sizeof(T), kObjectAllocFlags);
  return memory == nullptr ? nullptr : std::construct_at(static_cast<T*>(memory));
}

// Frees a record made by allocate_record (or an object) to the main pool and clears the cell.
template <class T>
void free_record(T** record) {
  if (*record == nullptr) return;
  host_pool_free(qor_module_root->main_pool, *record, 0, 4);
  *record = nullptr;
}

// The common start of every class registration: allocates the prototype `Object` and the
// class record `Record`, copies the base class's record (registry word `base`) and its
// prototype's fields into them, points the prototype at the new record, and stores it in
// registry word `word`. The caller then overwrites slots, fills its own new slots and sets
// the prototype's defaults. 0, or 1 when memory could not be had (nothing is stored then;
// *record and *prototype are null).
// REQUIRES: the base class is registered; Object::Base and Record::Base are the base types.
template <class Object, class Record>
int32_t begin_class_registration(ClassRegistry* registry, RegistryWord word, RegistryWord base, Record** record,
                                 Object** prototype) {
  using BaseObject = typename Object::Base;
  using BaseRecord = typename Record::Base;
  *prototype = allocate_record<Object>();
  *record = *prototype == nullptr ? nullptr : allocate_record<Record>();
  if (*record == nullptr) {
    free_record(prototype);
    return 1;
  }
  auto* base_prototype = prototype_of<BaseObject>(registry, base);
  static_cast<BaseRecord&>(**record) = *class_of<BaseRecord>(base_prototype);
  static_cast<BaseObject&>(**prototype) = *base_prototype;
  (*prototype)->class_record = *record;
  registry->prototypes[static_cast<int32_t>(word)] = *prototype;
  return 0;
}

// The common start and the shape of every derived clone: the whole instance of self is copied
// into *out, which when null is first a new `Object` through self's alloc slot. The copy is
// made into the fresh memory directly: clearing it first wrote every byte of every view of a
// large window twice. 0, or 1 when the allocation failed (*out stays null).
template <class Object>
int32_t copy_instance(Object* self, RootObject** out) {
  if (*out != nullptr) {
    *static_cast<Object*>(*out) = *self;
    return 0;
  }
  void* memory = self->class_record->alloc(self, sizeof(Object));
  if (memory == nullptr) return 1;
  *out = ::new (memory) Object(*self);
  return 0;
}

}  // namespace zq
