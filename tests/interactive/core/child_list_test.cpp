// Tests of the object system: registration of the two base classes (and its memory failures),
// cloning, the child ring under append, insert and destroy, the tree walks, and deep copy and
// destroy of trees.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "interactive/core/object_system.h"
#include "tests/base/step_pools.h"

namespace zq {
namespace {

// The root object is registered first because the child-list record takes its alloc and release
// from the root's record. Both registrations go into this fixture's own registry.
class ChildListTest : public zep::test::StepPools {
 protected:
  void SetUp() override {
    StepPools::SetUp();
    ASSERT_EQ(register_root_object(&registry), 0);
    ASSERT_EQ(register_child_list(&registry), 0);
  }

  // EXPECT rather than ASSERT is used, so a failed clone returns nullptr and the test keeps
  // running.
  ChildList* make() {
    ChildList* object = nullptr;
    EXPECT_EQ(clone_object(prototype_of<ChildList>(&registry, RegistryWord::child_list), &object), 0);
    return object;
  }

  static ChildListClass* ops(ChildList* object) { return class_of<ChildListClass>(object); }

  // A parent with `n` appended children, returned in `children`.
  ChildList* family(int n, std::vector<ChildList*>& children) {
    // Each child is appended in turn, so the children vector matches ring order.
    ChildList* parent = make();
    for (int i = 0; i < n; ++i) {
      children.push_back(make());
      ops(parent)->append_child(parent, children.back());
    }
    return parent;
  }

  // The children of `parent` in ring order, checking the ring's links on the way: only the last
  // child carries LAST_SIBLING, and its next link leads back to the parent; every child names
  // the parent as its own, and the parent names the last child as its last.
  static std::vector<ChildList*> ring(ChildList* parent) {
    std::vector<ChildList*> seen;
    for (ChildList* child = parent->first_child; child != nullptr; child = child->next) {
      seen.push_back(child);
      EXPECT_EQ(child->parent, parent);
      if ((child->flags & LAST_SIBLING) != 0) {
        EXPECT_EQ(child->next, parent);
        break;
      }
      EXPECT_NE(child->next, parent) << "a child without LAST_SIBLING links to the parent";
    }
    // An empty ring must leave last_child null; otherwise last_child must be the child that
    // carries LAST_SIBLING.
    EXPECT_EQ(parent->last_child, seen.empty() ? nullptr : seen.back());
    return seen;
  }

  // The tree's shape: each object as "(" its children ")".
  static std::string shape(ChildList* object) {
    // Builds the shape recursively: a parent with two childless children gives "(()())". Each
    // level also checks its ring's links through ring().
    std::string text = "(";
    for (ChildList* child : ring(object)) text += shape(child);
    return text + ")";
  }

  ClassRegistry registry{};
};

// The child-list record shares allocation and release with the root but has its own clone and
// destroy. The prototype starts detached, with LAST_SIBLING as its only flag.
TEST_F(ChildListTest, RegistrationBuildsRecordsFromTheBase) {
  RootObject* root = registry_prototype(&registry, RegistryWord::root_object);
  auto* list = prototype_of<ChildList>(&registry, RegistryWord::child_list);
  ASSERT_NE(root, nullptr);
  ASSERT_NE(list, nullptr);
  ChildListClass* record = ops(list);
  EXPECT_EQ(record->registry, &registry);
  EXPECT_EQ(record->alloc, root->class_record->alloc);
  EXPECT_EQ(record->release, root->class_record->release);
  EXPECT_NE(record->clone, root->class_record->clone);
  EXPECT_NE(record->destroy, root->class_record->destroy);
  EXPECT_EQ(list->flags, LAST_SIBLING);
  EXPECT_EQ(list->first_child, nullptr);
  EXPECT_EQ(list->next, nullptr);
}

TEST_F(ChildListTest, RegistrationWithoutMemoryStoresNothing) {
  // With 0 and then 1 successes, the first or the second allocation fails. In both cases
  // registration returns 1 and stores no prototype. Setting the limit back to -1 lets later
  // allocations succeed.
  for (int successes : {0, 1}) {
    SCOPED_TRACE(successes);
    ClassRegistry fresh{};
    ASSERT_EQ(register_root_object(&fresh), 0);
    host.allocations_before_failure = successes;
    EXPECT_EQ(register_child_list(&fresh), 1);
    EXPECT_EQ(registry_prototype(&fresh, RegistryWord::child_list), nullptr);
    host.allocations_before_failure = -1;
  }
}

TEST_F(ChildListTest, CloneIsDetachedAndChildless) {
  std::vector<ChildList*> children;
  ChildList* parent = family(2, children);
  parent->flags |= 0x4;  // a derived class's bit travels with the clone
  ChildList* copy = nullptr;
  ASSERT_EQ(clone_object(children[0], &copy), 0);
  ASSERT_EQ(clone_object(parent, &copy), 0);  // into the existing object
  // Although the parent has two children, the clone has none. Like a lone child, its only link
  // flag is LAST_SIBLING.
  EXPECT_EQ(copy->class_record, parent->class_record);
  EXPECT_EQ(copy->first_child, nullptr);
  EXPECT_EQ(copy->next, nullptr);
  EXPECT_EQ(copy->flags, LAST_SIBLING | 0x4u);
  EXPECT_EQ(ops(copy)->parent(copy), nullptr);
}

TEST_F(ChildListTest, CloneWithoutMemoryLeavesTheCellEmpty) {
  // When allocation fails, clone_object returns 1 and leaves the cell null. create_child likewise
  // leaves the parent's list untouched.
  host.allocations_before_failure = 0;
  ChildList* copy = nullptr;
  EXPECT_EQ(clone_object(prototype_of<ChildList>(&registry, RegistryWord::child_list), &copy), 1);
  EXPECT_EQ(copy, nullptr);
  host.allocations_before_failure = -1;
  ChildList* parent = make();
  host.allocations_before_failure = 0;
  ChildList* child = nullptr;
  EXPECT_EQ(ops(parent)->create_child(parent, parent, &child), 1);
  EXPECT_EQ(child, nullptr);
  EXPECT_EQ(parent->first_child, nullptr);
}

TEST_F(ChildListTest, AppendKeepsTheRing) {
  std::vector<ChildList*> children;
  ChildList* parent = family(1, children);
  EXPECT_EQ(parent->first_child, children[0]);
  EXPECT_EQ(children[0]->flags & LAST_SIBLING, LAST_SIBLING);
  EXPECT_EQ(children[0]->next, parent);
  ChildList* second = nullptr;
  // Creating a child from the prototype appends it after the existing child, and the ring then
  // ends at the new one.
  ASSERT_EQ(ops(parent)->create_child(parent, prototype_of<ChildList>(&registry, RegistryWord::child_list), &second),
            0);
  EXPECT_EQ(ring(parent), (std::vector<ChildList*>{children[0], second}));
}

TEST_F(ChildListTest, ChildAtCountsFromZero) {
  std::vector<ChildList*> children;
  ChildList* parent = family(3, children);
  // child_at counts from 0. An index past the end, a negative index, or a childless object all
  // give nullptr.
  for (int n = 0; n < 3; ++n) EXPECT_EQ(ops(parent)->child_at(parent, n), children[n]);
  EXPECT_EQ(ops(parent)->child_at(parent, 3), nullptr);
  EXPECT_EQ(ops(parent)->child_at(parent, -1), nullptr);
  EXPECT_EQ(ops(children[0])->child_at(children[0], 0), nullptr);
}

TEST_F(ChildListTest, InsertPlacesTheChildBeforeTheIndexedOne) {
  struct Case {
    int existing;
    int index;
    int expected_position;
  };
  // The index is clamped. A negative index inserts at the front, and an index at or past the count
  // appends. For example, {3, 1, 1} turns c0 c1 c2 into c0 new c1 c2.
  const Case cases[] = {
      {0, 0, 0},  {0, 5, 0},                        // empty list: the only child
      {3, -2, 0}, {3, 0, 0}, {3, 1, 1}, {3, 2, 2},  // before the index-th child
      {3, 3, 3},  {3, 9, 3},                        // at or past the end: appended
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("existing " + std::to_string(c.existing) + " index " + std::to_string(c.index));
    std::vector<ChildList*> children;
    ChildList* parent = family(c.existing, children);
    ChildList* inserted = make();
    EXPECT_EQ(ops(parent)->insert_child(parent, inserted, c.index), 0);
    children.insert(children.begin() + c.expected_position, inserted);
    EXPECT_EQ(ring(parent), children);
    EXPECT_EQ(ops(inserted)->parent(inserted), parent);
  }
}

TEST_F(ChildListTest, DestroyUnlinksFromTheRing) {
  // The first, middle and last child are destroyed in turn. The append that follows each one
  // checks that last_child and LAST_SIBLING were moved to the new last child.
  for (int doomed = 0; doomed < 3; ++doomed) {
    SCOPED_TRACE(doomed);
    std::vector<ChildList*> children;
    ChildList* parent = family(3, children);
    ChildList* cell = children[doomed];
    destroy_object(&cell);
    EXPECT_EQ(cell, nullptr);
    children.erase(children.begin() + doomed);
    EXPECT_EQ(ring(parent), children);
    children.push_back(make());  // a child appended afterwards follows the ones left
    ops(parent)->append_child(parent, children.back());
    EXPECT_EQ(ring(parent), children);
  }
  std::vector<ChildList*> only;
  ChildList* parent = family(1, only);
  destroy_object(&only[0]);
  // Destroying the only child empties the list: first_child and last_child both become null.
  EXPECT_EQ(parent->first_child, nullptr);
  EXPECT_EQ(ring(parent), std::vector<ChildList*>{});
  only.push_back(make());
  ops(parent)->append_child(parent, only.back());
  EXPECT_EQ(ring(parent), std::vector<ChildList*>{only.back()});
  ChildList* detached = make();
  destroy_object(&detached);  // no parent to unlink from
  EXPECT_EQ(detached, nullptr);
}

TEST_F(ChildListTest, WalksUpAndDown) {
  std::vector<ChildList*> level1, level2;
  ChildList* top = family(2, level1);
  ChildList* middle = level1[1];
  for (int i = 0; i < 2; ++i) {
    level2.push_back(make());
    ops(middle)->append_child(middle, level2.back());
  }
  ChildList* bottom = level2[1];
  EXPECT_EQ(ops(bottom)->parent(bottom), middle);
  EXPECT_EQ(ops(level2[0])->parent(level2[0]), middle);
  // ancestor climbs n parents: bottom, then middle, then top. A third step has nowhere to go and
  // gives nullptr.
  EXPECT_EQ(ops(bottom)->ancestor(bottom, 0), bottom);
  EXPECT_EQ(ops(bottom)->ancestor(bottom, 2), top);
  EXPECT_EQ(ops(bottom)->ancestor(bottom, 3), nullptr);
  EXPECT_EQ(ops(top)->descendant(top, 0), top);
  // descendant follows first children n levels down. level1[0] is childless, so two levels below
  // top gives nullptr.
  EXPECT_EQ(ops(top)->descendant(top, 1), level1[0]);
  EXPECT_EQ(ops(top)->descendant(top, 2), nullptr);  // the first child has no children
  EXPECT_EQ(ops(middle)->descendant(middle, 1), level2[0]);
}

TEST_F(ChildListTest, CopyTreeKeepsShapeAndOrder) {
  std::vector<ChildList*> children, grandchildren;
  ChildList* top = family(3, children);
  for (int i = 0; i < 2; ++i) {
    grandchildren.push_back(make());
    ops(children[1])->append_child(children[1], grandchildren.back());
  }
  ChildList* copy = nullptr;
  ASSERT_EQ(ops(top)->copy_tree(top, &copy), 0);
  // The tree has top, three children, and two grandchildren under the second child, which is six
  // objects. Destroying the copy therefore frees exactly six.
  EXPECT_EQ(shape(copy), "(()(()())())");
  EXPECT_EQ(shape(top), shape(copy));
  EXPECT_NE(copy->first_child, top->first_child);
  EXPECT_EQ(ops(copy)->parent(copy), nullptr);

  long frees_before = calls_to("host_pool_free");
  ops(copy)->destroy_tree(&copy);
  EXPECT_EQ(copy, nullptr);
  EXPECT_EQ(calls_to("host_pool_free") - frees_before, 6);
}

TEST_F(ChildListTest, CopyTreeWithoutMemoryKeepsWhatWasCopied) {
  std::vector<ChildList*> children;
  ChildList* top = family(3, children);
  // With two allocations allowed, copy_tree returns 1, yet the copy keeps the parent and first
  // child it already made, so its shape is "(())".
  host.allocations_before_failure = 2;  // the copy and its first child
  ChildList* copy = nullptr;
  EXPECT_EQ(ops(top)->copy_tree(top, &copy), 1);
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(shape(copy), "(())");
}

}  // namespace
}  // namespace zq
