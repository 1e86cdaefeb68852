// The child-list class: objects that keep their children in a ring (invariant (3) of
// object_system.h) and the tree operations over it: clone, unlink-and-destroy, deep copy,
// tree destroy, append, insert and the walks to parent, descendant, ancestor and n-th child.
// Every change of a ring goes through append, insert and destroy here, which keep each
// object's `parent` and `last_child` (invariant (3a)) with the ring.
#include "interactive/core/object_system.h"

namespace zq {

namespace {

// The last child's `next` points back at the parent, so LAST_SIBLING marks a ring's end; a fresh
// clone has a null `next`.
bool is_last(const ChildList* child) { return (child->flags & LAST_SIBLING) != 0 || child->next == nullptr; }

// The root-object prototype's class record, whose clone and destroy run after the child-list
// parts.
RootClass* root_class(RootObject* object) {
  return registry_prototype(object->class_record->registry, RegistryWord::root_object)->class_record;
}

}  // namespace

int32_t childlist_clone(RootObject* self, RootObject** out) {
  if (copy_instance(static_cast<ChildList*>(self), out) != 0) return 1;
  // On a failed root clone the copy is released and *out cleared, leaving the caller nothing
  // half-built.
  if (root_class(self)->clone(self, out) != 0) {
    void* cell = *out;
    self->class_record->release(self, &cell);
    *out = nullptr;
    return 1;
  }
  // Without this the copy would share the original's ring pointers; it becomes a lone, last
  // object.
  auto* copy = static_cast<ChildList*>(*out);
  copy->first_child = nullptr;
  copy->next = nullptr;
  copy->parent = nullptr;
  copy->last_child = nullptr;
  copy->flags |= LAST_SIBLING;
  return 0;
}

int32_t childlist_destroy(RootObject** object) {
  if (*object == nullptr) return 0;
  auto* self = static_cast<ChildList*>(*object);
  ChildList* parent = class_of<ChildListClass>(self)->parent(self);
  // As first child, first_child moves on unless next is the parent: P whose only child A has
  // A->next == P ends with none.
  if (parent != nullptr && parent->first_child == self) {
    parent->first_child = self->next == parent ? nullptr : self->next;
    if (parent->last_child == self) parent->last_child = nullptr;
  } else if (parent != nullptr) {
    // Finds self's predecessor; self must be in the parent's ring.
    ChildList* before = parent->first_child;
    while (before->next != self) before = before->next;
    before->next = self->next;
    // The predecessor inherits LAST_SIBLING and, via self->next, the link back to the parent.
    before->flags |= self->flags & LAST_SIBLING;
    if (parent->last_child == self) parent->last_child = before;
  }
  return root_class(self)->destroy(object);
}

int32_t childlist_copy_tree(ChildList* self, ChildList** out) {
  // A null *out gets a clone of self; a given *out receives copies of self's children.
  if (*out == nullptr && clone_object(self, out) != 0) return 1;
  int32_t rc = 0;
  for (ChildList* child = self->first_child; child != nullptr && rc == 0;
       child = is_last(child) ? nullptr : child->next) {
    ChildList* copy = nullptr;
    // Children are copied in order by their own class's copy_tree and appended; the first failure
    // stops the loop and its code is returned.
    rc = class_of<ChildListClass>(child)->copy_tree(child, &copy);
    if (rc == 0) {
      class_of<ChildListClass>(*out)->append_child(*out, copy);
    } else if (copy != nullptr) {
      class_of<ChildListClass>(copy)->destroy_tree(&copy);  // a half copy no parent owns
    }
  }
  return rc;
}

int32_t childlist_destroy_tree(ChildList** object) {
  if (*object == nullptr) return 0;
  ChildList* child = (*object)->first_child;
  while (child != nullptr) {
    // Read before destroying the child, which unlinks it from this ring.
    ChildList* next = is_last(child) ? nullptr : child->next;
    class_of<ChildListClass>(child)->destroy_tree(&child);
    child = next;
  }
  RootObject* cell = *object;
  (*object)->class_record->destroy(&cell);
  *object = nullptr;
  return 0;
}

int32_t childlist_create_child(ChildList* self, ChildList* prototype, ChildList** out) {
  *out = nullptr;
  int32_t rc = clone_object(prototype, out);
  if (rc != 0) return rc;
  return class_of<ChildListClass>(self)->append_child(self, *out);
}

int32_t childlist_append_child(ChildList* self, ChildList* child) {
  // Example: P holding A; appending B clears A's LAST_SIBLING, points A at B and B back at P.
  ChildList* last = self->first_child != nullptr ? self->last_child : nullptr;
  if (last != nullptr) {
    last->flags &= ~LAST_SIBLING;
    last->next = child;
  } else {
    self->first_child = child;
  }
  child->flags |= LAST_SIBLING;
  child->next = self;
  child->parent = self;
  self->last_child = child;
  return 0;
}

// Inserts `child` before the index-th child; an index of 0 or less inserts at the front and an
// index at or beyond the number of children appends.
int32_t childlist_insert_child(ChildList* self, ChildList* child, int32_t index) {
  // With children A, B, C, index 3 appends, and index 1 walks once to previous A, current B,
  // inserting between them.
  if (self->first_child == nullptr || (index >= 1 && childlist_child_at(self, index) == nullptr)) {
    return childlist_append_child(self, child);
  }
  ChildList* previous = nullptr;
  ChildList* current = self->first_child;
  for (int32_t step = 0; step < index; ++step) {
    previous = current;
    current = current->next;
  }
  if (previous != nullptr) {
    previous->next = child;
  } else {
    self->first_child = child;
  }
  // The child always has a successor here, so it is never last and last_child stays.
  child->next = current;
  child->flags &= ~LAST_SIBLING;
  child->parent = self;
  return 0;
}

ChildList* childlist_parent(ChildList* self) { return self->parent; }

// n of 0 or less returns self; a level without children gives null.
ChildList* childlist_descendant(ChildList* self, int32_t n) {
  ChildList* object = self;
  for (int32_t level = 0; level < n && object != nullptr; ++level) object = object->first_child;
  return object;
}

ChildList* childlist_ancestor(ChildList* self, int32_t n) {
  ChildList* object = self;
  for (int32_t level = 0; level < n && object != nullptr; ++level) {
    // Uses each class's parent method; a null parent ends the walk with null.
    object = class_of<ChildListClass>(object)->parent(object);
  }
  return object;
}

ChildList* childlist_child_at(ChildList* self, int32_t n) {
  if (n < 0) return nullptr;
  ChildList* child = self->first_child;
  // Zero-based: with children A, B, n = 1 gives B and n = 2 null; is_last stops the walk before
  // the parent.
  for (int32_t step = 0; step < n && child != nullptr; ++step) child = is_last(child) ? nullptr : child->next;
  return child;
}

int32_t register_child_list(ClassRegistry* registry) {
  ChildListClass* record = nullptr;
  ChildList* prototype = nullptr;
  if (begin_class_registration(registry, RegistryWord::child_list, RegistryWord::root_object, &record, &prototype) !=
      0) {
    return 1;
  }
  record->clone = childlist_clone;
  record->destroy = childlist_destroy;
  record->copy_tree = childlist_copy_tree;
  record->destroy_tree = childlist_destroy_tree;
  record->create_child = childlist_create_child;
  record->append_child = childlist_append_child;
  record->insert_child = childlist_insert_child;
  record->parent = childlist_parent;
  record->descendant = childlist_descendant;
  record->ancestor = childlist_ancestor;
  record->child_at = childlist_child_at;
  prototype->flags = LAST_SIBLING;
  return 0;
}

}  // namespace zq
