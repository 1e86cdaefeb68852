// Implements format handles (see format_registry.h): a process-wide table of specs, indexed
// by handle - 1, with a map from a spec's text to its handle for invariant (2).
#include "host/formats/format_registry.h"

#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace qor::formats {
namespace {

struct Registry {
  std::mutex mutex;
  std::vector<FormatSpec> specs;           // handle h is specs[h - 1]
  std::map<std::string, int32_t> handles;  // key of a spec -> its handle
};

Registry& registry() {
  static Registry r;
  return r;
}

std::string key_of(const FormatSpec& spec, FormatKind kind) {
  return (kind == FormatKind::kInformat ? "I:" : "F:") + spec.name + ":" + std::to_string(spec.width) + ":" +
         std::to_string(spec.decimals);
}

}  // namespace

int32_t format_handle_of(const FormatSpec& spec, FormatKind kind) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::string key = key_of(spec, kind);
  auto found = r.handles.find(key);
  if (found != r.handles.end()) return found->second;
  r.specs.push_back(spec);
  int32_t handle = static_cast<int32_t>(r.specs.size());
  r.handles.emplace(std::move(key), handle);
  return handle;
}

std::optional<FormatSpec> format_of_handle(int32_t handle) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  if (handle < 1 || static_cast<size_t>(handle) > r.specs.size()) return std::nullopt;
  return r.specs[static_cast<size_t>(handle) - 1];
}

}  // namespace qor::formats
