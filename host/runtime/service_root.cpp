// Builds the service root (see service_root.h).
#include "host/runtime/service_root.h"

#include <array>

#include "host/runtime/service_table.h"

namespace qor::runtime {
namespace {

std::array<uint8_t, 256> make_upcase_table() {
  std::array<uint8_t, 256> table{};
  // Only 97..122 ('a'..'z') move down by 32; for example 'q' (113) becomes 'Q' (81), and bytes
  // 128..255 stay as they are.
  for (int i = 0; i < 256; ++i) table[i] = static_cast<uint8_t>(i >= 'a' && i <= 'z' ? i - 'a' + 'A' : i);
  return table;
}

}  // namespace

const uint8_t* upcase_table() {
  // Built once on first call, so every root and host_text_upcase use the same table.
  static const std::array<uint8_t, 256> table = make_upcase_table();
  return table.data();
}

void service_root_init(ServiceRoot& root, const QorServiceFamily* families) {
  // These statics are shared: every root filled here, the host's and a fake host's alike, points
  // at one usage array and one language record.
  static uint8_t usage[QOR_FAMILY_LIMIT];
  static const QorNationalLanguage language{};
  // Resetting first leaves the per-step fields (current task, pools) null until the step runner
  // sets them.
  root = ServiceRoot{};
  root.abi_version = QOR_ABI_VERSION;
  root.family_count = QOR_FAMILY_LIMIT;
  root.families = families;
  root.usage = usage;
  root.upcase_table = upcase_table();
  root.language = &language;
}

ServiceRoot& service_root() {
  static ServiceRoot root;
  static bool ready = false;
  if (!ready) {
    service_root_init(root, service_families());
    ready = true;
  }
  return root;
}

}  // namespace qor::runtime
