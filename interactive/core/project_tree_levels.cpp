// Implements the project-tree levels (see project_tree_levels.h).
//
// Invariant of the walk: every activity on the stack has its level set; its work link names the
// activity below it on the stack (0 at the bottom).
#include "interactive/core/project_tree_levels.h"

#include "base/exit_codes.h"
#include "input/project_context.h"
#include "input/record_access.h"
#include "interactive/core/zq_exit.h"

namespace zq {
namespace {

zep::ActivityRecord* fetch(zep::ProjectContext* context, int32_t index) {
  zep::ActivityRecord* activity = zep::activity_at(context->activities, index, zep::RECORD_MODIFY);
  if (activity == nullptr) zq_exit(context, zep::EXIT_INTERNAL);
  return activity;
}

}  // namespace

void project_tree_levels(zep::ProjectContext* context) {
  context->max_project_level = 0;
  if (context->tree_root <= 0) return;
  zep::ActivityRecord* root = fetch(context, context->tree_root);
  root->tree_block.level = 0;
  root->tree_block.work_link = 0;
  int32_t top = context->tree_root;
  while (top != 0) {
    zep::ActivityRecord* node = fetch(context, top);
    int32_t child = node->tree_block.first_child;
    int32_t child_level = node->tree_block.level + 1;
    top = node->tree_block.work_link;
    node->tree_block.work_link = 0;
    while (child != 0) {
      zep::ActivityRecord* record = fetch(context, child);
      record->tree_block.level = child_level;
      record->tree_block.work_link = top;
      top = child;
      if (child_level > context->max_project_level) context->max_project_level = child_level;
      child = record->tree_block.next_sibling;
    }
  }
}

}  // namespace zq
