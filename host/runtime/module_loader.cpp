// Implements the module loader (see module_loader.h).
#include "host/runtime/module_loader.h"

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>

#include "host/util/ascii_case.h"

namespace qor::runtime {
namespace {

using util::upper_ascii;

// An unreadable link gives an empty directory, which module_file then skips.
std::string executable_directory() {
  std::error_code ec;
  std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
  return ec ? std::string() : exe.parent_path().string();
}

// Keyed by module name. A module found here is returned without being loaded again.
std::map<std::string, std::unique_ptr<LoadedModule>>& loaded_modules() {
  static std::map<std::string, std::unique_ptr<LoadedModule>> modules;
  return modules;
}

}  // namespace

// Only ZEP and ZQ, in any case, name a module. The empty result for any other name means the
// procedure is not found.
std::string module_name_for_procedure(std::string_view procedure) {
  std::string name = upper_ascii(procedure);
  if (name == "ZEP") return "qorzep";
  if (name == "ZQ") return "qorzq";
  return std::string();
}

// Directories are searched in this order: the executable's own, then QOR_MODULE_PATH, then the
// built-in directory. The first readable file wins.
std::string module_search_path() {
  std::string path = executable_directory();
  if (const char* extra = std::getenv("QOR_MODULE_PATH"); extra != nullptr && *extra != '\0')
    path += std::string(":") + extra;
#ifdef QOR_MODULE_DIR
  path += std::string(":") + QOR_MODULE_DIR;
#endif
  return path;
}

std::string module_file(const std::string& module_name) {
  std::string file_name = module_name + ".so";
  std::string path = module_search_path();
  size_t start = 0;
  // Looping while start <= size handles the last entry. After it, start becomes size+1 and the
  // loop ends. Empty entries such as "::" are skipped.
  while (start <= path.size()) {
    size_t end = path.find(':', start);
    if (end == std::string::npos) end = path.size();
    std::string dir = path.substr(start, end - start);
    if (!dir.empty()) {
      std::filesystem::path candidate = std::filesystem::path(dir) / file_name;
      if (access(candidate.c_str(), R_OK) == 0) return candidate.string();
    }
    start = end + 1;
  }
  return std::string();
}

// Checks run in order and the first failure is returned. The module name is blank-padded or cut to
// 8 bytes, so "qorzep" must match "qorzep  ". The descriptor list must hold one descriptor and
// then null.
std::string check_image(const ImageInformation* image, std::string_view module_name) {
  if (image == nullptr) return "its entry point returned no image information";
  if (std::strncmp(image->tag, QOR_IMAGE_TAG, sizeof image->tag) != 0) return "its image information has no valid tag";
  if (image->magic != QOR_IMAGE_MAGIC || image->word_8 != 8) return "its image information has a wrong magic word";
  const ProcedureDescriptor* const* list = image->descriptor_list;
  if (list == nullptr || list[0] == nullptr || list[1] != nullptr)
    return "its descriptor list does not hold exactly one procedure descriptor";
  char expected[8];
  std::memset(expected, ' ', sizeof expected);
  std::memcpy(expected, module_name.data(), std::min(module_name.size(), sizeof expected));
  if (std::memcmp(list[0]->module_name, expected, sizeof expected) != 0)
    return "its procedure descriptor names another module";
  if (list[0]->entry == nullptr) return "its procedure descriptor has no entry";
  return std::string();
}

// `error` must point to a string, since every failure writes it. Only a module that passes every
// check is cached, so a failed load is tried again on the next call.
const LoadedModule* module_for_procedure(std::string_view procedure, ServiceRoot& root, std::string* error) {
  std::string module_name = module_name_for_procedure(procedure);
  if (module_name.empty()) {
    *error = "Procedure " + upper_ascii(procedure) + " not found.";
    return nullptr;
  }
  auto& modules = loaded_modules();
  if (auto it = modules.find(module_name); it != modules.end()) return it->second.get();

  std::string path = module_file(module_name);
  if (path.empty()) {
    *error = "The module " + module_name + ".so of procedure " + upper_ascii(procedure) + " was not found (searched " +
             module_search_path() + ").";
    return nullptr;
  }
  // RTLD_NOW makes unresolved symbols fail here rather than later inside a step.
  void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    *error = "The module " + path + " could not be loaded: " + dlerror();
    return nullptr;
  }
  auto main_entry = reinterpret_cast<QorModuleMain>(dlsym(library, "mcn_main"));
  if (main_entry == nullptr) {
    *error = "The module " + path + " has no entry point mcn_main.";
    dlclose(library);
    return nullptr;
  }
  // The entry point runs with the service root and library handle before its image is checked. On
  // any refusal the library is closed again.
  const ImageInformation* image = main_entry(&root, library);
  std::string problem = check_image(image, module_name);
  if (!problem.empty()) {
    *error = "The module " + path + " was refused: " + problem + ".";
    dlclose(library);
    return nullptr;
  }
  auto loaded = std::make_unique<LoadedModule>(LoadedModule{path, image, image->descriptor_list[0]});
  const LoadedModule* result = loaded.get();
  modules.emplace(module_name, std::move(loaded));
  return result;
}

}  // namespace qor::runtime
