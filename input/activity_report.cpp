// Implements the naming of activities in messages (see activity_report.h).
//
// Uses only services reached through the service root.
#include "input/activity_report.h"

#include <cstring>
#include <initializer_list>
#include <vector>

#include "base/exit_codes.h"
#include "base/fixed_text.h"
#include "base/host_access.h"
#include "base/paged_record_store.h"
#include "base/zep_exit.h"
#include "input/network_reader.h"
#include "input/project_context.h"
#include "input/record_access.h"

namespace zep {
namespace {

// Message numbers of catalogue 573 issued when a name record cannot be fetched; the choice among
// them is made in failure().
constexpr int32_t kCatalogue = 573;
constexpr int32_t kStoreFileFailed = 7;
constexpr int32_t kNoNameRecord = 8;
constexpr int32_t kNameUnreachable = 9;
constexpr int32_t kNumericKey = -7;
constexpr int32_t kTextField = 256;

// Message numbers by kind (rows) and naming (columns: numeric ids, character ids, numeric
// nodes, character nodes); 0 = none.
constexpr int32_t kMessages[8][4] = {
    {0, 0, 0, 0},     {11, 13, 15, 17}, {12, 14, 16, 18}, {12, 14, 16, 18},
    {19, 20, 21, 22}, {26, 27, 28, 29}, {30, 31, 32, 33}, {34, 36, 0, 0},
};

// One name as a message argument: a number, or a left-justified text without trailing blanks.
struct Name {
  bool numeric;
  double number;
  char text[kTextField];
  int32_t length;

  QorMessageArg argument() const { return numeric ? msg_double(number) : msg_text_n(text, length); }
};

// A file error of the store ends as EXIT_IO with message 7; every other fetch result ends as
// EXIT_INTERNAL, with message 8 when the record number is out of range and 9 otherwise.
int32_t failure(int32_t store_result) {
  if (store_result == STORE_FILE_ERROR) {
    message_issue(kCatalogue, kStoreFileFailed);
    return EXIT_IO;
  }
  message_issue(kCatalogue, store_result == STORE_OUT_OF_RANGE ? kNoNameRecord : kNameUnreachable);
  return EXIT_INTERNAL;
}

// Fetches record `number` of `store` into *name.
int32_t name_fetch(PagedRecordStore* store, int32_t number, int32_t key_compare, int32_t key_length, Name* name) {
  uint8_t* record = nullptr;
  int32_t rc = paged_store_fetch(store, number, 1, &record);
  if (rc != 0) return failure(rc);
  const uint8_t* key = record + NAME_KEY_OFFSET;
  // A numeric key is the 8 raw bytes of a double at NAME_KEY_OFFSET; any other key_compare means
  // text of key_length bytes.
  name->numeric = key_compare == kNumericKey;
  if (name->numeric) {
    std::memcpy(&name->number, key, sizeof name->number);
    return EXIT_OK;
  }
  text_copy_padded(reinterpret_cast<const char*>(key), key_length, name->text, kTextField);
  name->length = text_justify_length(name->text, kTextField, 'L');
  return EXIT_OK;
}

int32_t activity_name(NetworkReader* reader, int32_t activity, Name* name) {
  return name_fetch(reader->activity_names, activity, reader->activity_key_compare, reader->activity_key_length, name);
}

// The tail and head nodes of an activity of an activity-on-arc network without activity ids.
int32_t node_names(NetworkReader* reader, int32_t activity, Name* tail, Name* head) {
  const auto* nodes = static_cast<const int32_t*>(windowed_array_get(reader->node_table, activity, RECORD_READ));
  // A failed fetch of the node pair is reported through the same path as a failed name fetch.
  if (nodes == nullptr) return failure(0);
  int32_t tail_node = nodes[0];
  int32_t head_node = nodes[1];
  int32_t rc = name_fetch(reader->node_names, tail_node, reader->node_key_compare, reader->node_key_length, tail);
  if (rc != EXIT_OK) return rc;
  return name_fetch(reader->node_names, head_node, reader->node_key_compare, reader->node_key_length, head);
}

// Cycle members carry the punctuation that ends their line of the list.
void issue_with_punctuation(int32_t number, int32_t kind, std::initializer_list<QorMessageArg> names) {
  std::vector<QorMessageArg> args(names);
  if (kind == REPORT_CYCLE_NEXT) args.push_back(msg_text(","));
  if (kind == REPORT_CYCLE_LAST) args.push_back(msg_text("."));
  // The trailing punctuation is passed as one more argument after the names.
  host_message_issue(kCatalogue, number, static_cast<int32_t>(args.size()), args.data());
}

int32_t pair_report(NetworkReader* reader, int32_t a, int32_t b, int32_t first_message) {
  Name first{};
  Name second{};
  // Both names are fetched before any line is issued, so a failed fetch leaves no half-written
  // group.
  int32_t rc = activity_name(reader, a, &first);
  if (rc == EXIT_OK) rc = activity_name(reader, b, &second);
  if (rc != EXIT_OK) return rc;
  // The two lines are collected as one message group, flushed together, and grouping is then
  // switched off again.
  host_message_group_mode(nullptr, -1);
  message_group_line(kCatalogue, first_message, {first.argument()});
  // The second line uses the next message number, so a pair starting at 34 prints 34 then 35.
  message_group_line(kCatalogue, first_message + 1, {second.argument()});
  host_message_group_flush(nullptr);
  host_message_group_mode(nullptr, 0);
  return EXIT_OK;
}

}  // namespace

int32_t network_report_activity(NetworkReader* reader, int32_t a, int32_t b, int32_t kind) {
  // Kinds outside the reported range, and table cells holding 0 (such as pairs in node-named
  // networks), issue nothing and count as success.
  if (kind < REPORT_CYCLE_FIRST || kind > REPORT_PAIR) return EXIT_OK;
  bool by_activity = reader->activity_var_count > 0;
  // Networks with activity variables are named by activity key; the rest are named by the tail and
  // head nodes of the arc.
  bool numeric = (by_activity ? reader->activity_key_compare : reader->node_key_compare) == kNumericKey;
  int32_t column = (by_activity ? 0 : 2) + (numeric ? 0 : 1);
  int32_t number = kMessages[kind][column];
  if (number == 0) return EXIT_OK;
  if (kind == REPORT_PAIR) return pair_report(reader, a, b, number);
  if (by_activity) {
    Name name{};
    int32_t rc = activity_name(reader, a, &name);
    if (rc == EXIT_OK) issue_with_punctuation(number, kind, {name.argument()});
    return rc;
  }
  Name tail{};
  Name head{};
  int32_t rc = node_names(reader, a, &tail, &head);
  if (rc == EXIT_OK) issue_with_punctuation(number, kind, {tail.argument(), head.argument()});
  return rc;
}

bool activity_nameable(const ProjectContext* c, int32_t a) {
  // An activity numbered above names_added has no stored name yet; otherwise naming needs the
  // activity name pages, or the node table in node-named networks.
  if (a > c->reader.names_added) return false;
  return c->reader.activity_var_count > 0 ? c->activity_names.pages > 0 : c->reader.node_table != nullptr;
}

void activity_set_report(ProjectContext* c, const ActivitySetMessages& messages, int32_t first, int32_t count) {
  constexpr int32_t kProcedureCatalogue = 224;
  if (count == 0) return;
  if (!activity_nameable(c, first)) {
    // Without names only the count can be reported: one activity gives the unnamed_one message
    // alone, more give unnamed_count with the count.
    if (count == 1) {
      message_issue(kProcedureCatalogue, messages.unnamed_one);
    } else {
      message_issue(kProcedureCatalogue, messages.unnamed_count, {msg_int(count)});
    }
    return;
  }
  if (count == 1) {
    message_issue(kProcedureCatalogue, messages.named_one);
  } else {
    // The first activity is named by the following line, so only the others are counted: for 3
    // activities the message gets 2.
    message_issue(kProcedureCatalogue, messages.named_more, {msg_int(count - 1)});
  }
  int32_t rc = network_report_activity(&c->reader, first, 0, REPORT_LISTED);
  // A failure while naming the first activity ends the run with its status.
  if (rc != EXIT_OK) zep_exit(c, rc);
}

}  // namespace zep
