// Implements the resource table (see resource_records.h).
//
// In order: (1) the table itself, sized to half of the memory the host says is available at
// most; (2) one record per resource variable, each matched by name against RESOURCEIN=;
// (3) RESOURCEIN= opened and the resources it lacks reported; (4) the output names that the
// usage variables are made of, shortened to the name limit and checked for clashes.
//
// Uses only services reached through the service root.
#include "input/resource_records.h"

#include <algorithm>
#include <cfloat>
#include <cstring>
#include <string>
#include <vector>

#include "base/exit_codes.h"
#include "base/fixed_text.h"
#include "base/host_access.h"
#include "base/missing_value.h"
#include "base/zep_exit.h"
#include "input/project_context.h"
#include "input/run_arrays.h"

namespace zep {
namespace {

constexpr int32_t kCatalogue = 224;
constexpr int32_t kNoResourceInResourcein = 127;
constexpr int32_t kOneResourceInResourcein = 128;
constexpr int32_t kSomeResourcesInResourcein = 129;
constexpr int32_t kOutputNamesClash = 149;
constexpr int32_t kNotInResourcein = 333;
constexpr int32_t kResourceColumnText = 346;
constexpr size_t kNamedMissingLimit = 10;
constexpr int32_t kGrowthStepLimit = 100;
constexpr int32_t kNameBytes = 32;

// ---- the table ----

// Records in the window: all n + 1 when they fit half of the available memory, else as many as
// that half holds.
void table_make(ProjectContext* c) {
  int64_t capacity = run_array_window(static_cast<int64_t>(c->resource_count) + 1, RESOURCE_RECORD_SIZE, 0.5);
  run_array_make(c, &c->resources, capacity, RESOURCE_RECORD_SIZE, std::min<int64_t>(capacity, kGrowthStepLimit));
  if (windowed_array_append(c->resources, RECORD_MODIFY) == nullptr) zep_exit(c, EXIT_INTERNAL);  // element 0
}

// ---- one record per resource variable ----

void record_init(ResourceRecord* r, const QorVariableAttributes& variable) {
  r->name_length = static_cast<int16_t>(variable.name_length);
  text_copy_padded(variable.name, variable.name_length, r->name, kNameBytes);
  r->out_name_length = 0;
  std::memset(r->out_name, BLANK, kNameBytes);
  std::memcpy(r->match_name, r->name, kNameBytes);
  r->match_name_length = static_cast<int16_t>(text_justify_length(r->match_name, kNameBytes, 'L'));
  r->priority = DBL_MAX;
  r->min_alt_rate = MISSING_VALUE;
  r->supp_head = r->primary_cursor = r->supp_cursor = r->primary_head = r->primary_head_saved = -1;
  r->alternates = nullptr;
  r->calendar = nullptr;
  r->calendar_index = -1;
  r->alternate_count = 0;
  r->auxiliaries = nullptr;
  r->auxiliary_count = 0;
  r->flags = RES_TYPE_UNSET | RES_USAGE_OPEN;
  r->resin_column = 0;
}

// Availability values are numbers: a character column would be read as the bytes of its text.
void column_type_check(ProjectContext* c, int32_t column, const ResourceRecord& r) {
  QorVariableAttributes attributes{};
  if (host_var_attributes(c->resin_ds, column, &attributes) < 0) zep_exit(c, EXIT_IO);
  if (attributes.type == QOR_VAR_NUMERIC) return;
  message_issue(kCatalogue, kResourceColumnText, {msg_text_n(r.name, r.name_length)});
  zep_exit(c, EXIT_BAD_DATA);
}

// Without RESOURCEIN= a resource has no availability data: it is never limited.
void record_locate(ProjectContext* c, int32_t i, ResourceRecord* r) {
  if (c->resin_ds == nullptr) {
    r->flags = (r->flags & ~RES_TYPE_MASK) | RES_REPLENISHABLE_UNLIMITED;
    return;
  }
  int32_t column = host_ds_find_variable(c->resin_ds, r->name, r->name_length);
  if (column < 0) zep_exit(c, EXIT_IO);
  if (column == 0) return;
  column_type_check(c, column, *r);
  r->flags |= RES_IN_RESOURCEIN;
  r->resin_column = column;
  c->found_resources[c->found_resource_count++] = i;
}

void records_append(ProjectContext* c) {
  // one entry per resource: the list of found ones can never be longer, even when a variable
  // is named twice in the RESOURCE statement
  c->found_resources = static_cast<int32_t*>(host_pool_allocate(
      c->work_pool, static_cast<int64_t>(c->resource_count) * sizeof(int32_t), QOR_ALLOC_MAY_FAIL | QOR_ALLOC_ZERO));
  if (c->found_resources == nullptr) {
    host_memory_report_failure(0);
    zep_exit(c, EXIT_NO_MEMORY);
  }
  c->found_resource_count = 0;
  for (int32_t i = 1; i <= c->resource_count; ++i) {
    QorVariableAttributes variable{};
    if (host_var_attributes(c->data_ds, c->resource_vars[i - 1], &variable) < 0) zep_exit(c, EXIT_IO);
    auto* r = static_cast<ResourceRecord*>(windowed_array_append(c->resources, RECORD_MODIFY));
    if (r == nullptr) zep_exit(c, EXIT_INTERNAL);
    record_init(r, variable);
    record_locate(c, i, r);
  }
}

// ---- RESOURCEIN= ----

// Names the resource variables that RESOURCEIN= lacks, the first few of them when there are
// many, so that a misspelt column can be found from the log.
void missing_resources_report(ProjectContext* c) {
  std::string names;
  size_t named = 0;
  int32_t missing = 0;
  for (int32_t i = 1; i <= c->resource_count; ++i) {
    const ResourceRecord* r = resource_fetch(c, i, RECORD_READ);
    if ((r->flags & RES_IN_RESOURCEIN) != 0) continue;
    ++missing;
    if (named == kNamedMissingLimit) continue;
    if (named++ > 0) names += ", ";
    names.append(r->name, static_cast<size_t>(r->name_length));
  }
  if (missing > static_cast<int32_t>(named))
    names += " and " + std::to_string(missing - static_cast<int32_t>(named)) + " more";
  message_issue(kCatalogue, kNotInResourcein, {msg_text(names.c_str())});
}

void resourcein_open(ProjectContext* c) {
  if (c->resin_ds == nullptr) return;
  // a data set that cannot be read is an input failure, not a fault of the procedure
  if (host_ds_open(c->resin_ds) != 0) zep_exit(c, EXIT_IO);
  int32_t n = c->resource_count;
  int32_t found = c->found_resource_count;
  if (found == 0) {
    message_issue(kCatalogue, kNoResourceInResourcein, {msg_int(n)});
    zep_exit(c, EXIT_BAD_DATA);
  }
  if (found == n) return;
  if (found == 1) {
    message_issue(kCatalogue, kOneResourceInResourcein, {msg_int(n), msg_int(1)});
  } else {
    message_issue(kCatalogue, kSomeResourcesInResourcein, {msg_int(n), msg_int(found)});
  }
  missing_resources_report(c);
}

// ---- output names ----

int64_t longest_name(ProjectContext* c, QorDataSet* data_set) {
  int64_t longest = 0;
  if (host_ds_attribute(data_set, QOR_DS_ATTR_LONGEST_NAME, &longest) < 0) zep_exit(c, EXIT_IO);
  return longest;
}

int32_t name_limit(ProjectContext* c) {
  int64_t limit = kNameBytes;
  if (c->resout_ds != nullptr) limit = std::min<int64_t>(limit, longest_name(c, c->resout_ds));
  if (c->resid_var_count > 0 && c->out_ds != nullptr) limit = std::min<int64_t>(limit, longest_name(c, c->out_ds));
  return static_cast<int32_t>(limit);
}

// A name of at most limit - 1 characters is kept whole; a longer one loses its middle character
// (the (m+1)-th, m = floor((limit - 1) / 2)) and everything after limit characters.
void out_name_make(ResourceRecord* r, int32_t limit) {
  int32_t keep = limit - 1 > 0 ? limit - 1 : 0;
  int32_t length = r->name_length;
  std::memset(r->out_name, BLANK, kNameBytes);
  if (length <= keep) {
    std::memcpy(r->out_name, r->name, static_cast<size_t>(length));
    r->out_name_length = static_cast<int16_t>(length);
    return;
  }
  int32_t m = keep / 2;
  std::memcpy(r->out_name, r->name, static_cast<size_t>(m));
  std::memcpy(r->out_name + m, r->name + m + 1, static_cast<size_t>(keep - m));
  r->out_name_length = static_cast<int16_t>(keep);
}

std::string upper_text(const char* text, int32_t length) {
  std::string s(text, static_cast<size_t>(text_trimmed_length(text, length)));
  const uint8_t* table = qor_module_root->upcase_table;
  for (char& ch : s) ch = static_cast<char>(table[static_cast<uint8_t>(ch)]);
  return s;
}

void out_names_clash(ProjectContext* c, int32_t first, int32_t second) {
  std::string a;
  ResourceRecord* r = resource_fetch(c, first, RECORD_READ);
  a.assign(r->name, static_cast<size_t>(r->name_length));
  r = resource_fetch(c, second, RECORD_READ);
  message_issue(kCatalogue, kOutputNamesClash,
                {msg_text_n(a.data(), static_cast<int32_t>(a.size())), msg_text_n(r->name, r->name_length)});
  zep_exit(c, EXIT_BAD_DATA);
}

void out_names_make(ProjectContext* c) {
  if (c->resid_var_count == 0 && c->resout_ds == nullptr) return;
  int32_t limit = name_limit(c);
  c->var_name_limit = limit;
  std::vector<std::string> made(static_cast<size_t>(c->resource_count) + 1);
  for (int32_t i = 1; i <= c->resource_count; ++i) {
    ResourceRecord* r = resource_fetch(c, i, RECORD_MODIFY);
    out_name_make(r, limit);
    made[static_cast<size_t>(i)] = upper_text(r->out_name, r->out_name_length);
  }
  for (int32_t i = 1; i <= c->resource_count; ++i) {
    for (int32_t j = i + 1; j <= c->resource_count; ++j) {
      if (made[static_cast<size_t>(i)] == made[static_cast<size_t>(j)]) out_names_clash(c, i, j);
    }
  }
}

}  // namespace

ResourceRecord* resource_fetch(ProjectContext* context, int32_t index, int32_t mode) {
  ResourceRecord* r = resource_at(context->resources, index, mode);
  if (r == nullptr) zep_exit(context, EXIT_INTERNAL);
  return r;
}

AvailabilityPoint* avail_point_fetch(ProjectContext* context, int32_t index, int32_t mode) {
  AvailabilityPoint* p = avail_point_at(context->avail_points, index, mode);
  if (p == nullptr) zep_exit(context, EXIT_INTERNAL);
  return p;
}

int32_t resource_find_by_name(ProjectContext* context, const char* name, int32_t length) {
  for (int32_t i = 1; i <= context->resource_count; ++i) {
    const ResourceRecord* r = resource_fetch(context, i, RECORD_READ);
    if (text_compare_padded(name, length, r->name, kNameBytes, 0) == 0) return i;
  }
  char justified[kNameBytes];
  text_copy_padded(name, length, justified, kNameBytes);
  int32_t trimmed = text_justify_length(justified, kNameBytes, 'L');
  for (int32_t i = 1; i <= context->resource_count; ++i) {
    const ResourceRecord* r = resource_fetch(context, i, RECORD_READ);
    if (text_compare_padded(justified, trimmed, r->match_name, r->match_name_length, 0) == 0) return i;
  }
  return 0;
}

void resource_table_create(ProjectContext* context) {
  context->consumable_usage = 0;
  table_make(context);
  records_append(context);
  resourcein_open(context);
  out_names_make(context);
}

}  // namespace zep
