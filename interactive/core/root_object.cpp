// The root class of the object system: an instance is its class word alone, and its four
// operations clone, destroy, allocate and release through the run's object heap (blocks of the
// host's main pool; see object_heap.h).
#include "interactive/core/object_system.h"

#include "interactive/core/main_context.h"
#include "interactive/core/object_heap.h"

namespace zq {
namespace {

// The run's heap; none for objects of a registry without a main context (their blocks are then
// pool blocks of their own).
ObjectHeap* heap_of(const RootObject* self) {
  MainContext* main = self->class_record->context;
  return main == nullptr ? nullptr : &main->object_heap;
}

}  // namespace

int32_t object_clone(RootObject* self, RootObject** out) {
  if (*out == nullptr) {
    void* memory = self->class_record->alloc(self, sizeof(RootObject));
    if (memory == nullptr) return 1;
    *out = std::construct_at(static_cast<RootObject*>(memory));
  }
  (*out)->class_record = self->class_record;
  return 0;
}

int32_t object_destroy(RootObject** object) {
  if (*object == nullptr) return 0;
  void* cell = *object;
  (*object)->class_record->release(*object, &cell);
  *object = nullptr;
  return 0;
}

void* object_alloc(RootObject* self, int64_t size) { return object_heap_allocate(heap_of(self), size); }

void object_release(RootObject* self, void** pointer) {
  object_heap_release(heap_of(self), *pointer);
  *pointer = nullptr;
}

int32_t register_root_object(ClassRegistry* registry) {
  auto* prototype = allocate_record<RootObject>();
  auto* record = prototype == nullptr ? nullptr : allocate_record<RootClass>();
  if (record == nullptr) {
    free_record(&prototype);
    return 1;
  }
  record->registry = registry;
  record->context = registry->context;
  record->clone = object_clone;
  record->destroy = object_destroy;
  record->alloc = object_alloc;
  record->release = object_release;
  prototype->class_record = record;
  registry->prototypes[static_cast<int32_t>(RegistryWord::root_object)] = prototype;
  return 0;
}

}  // namespace zq
