// Implements the module loader: finds the shared library of a procedure, loads it once,
// calls its mcn_main with the service root and checks what it answers.
//
// A module is accepted only when its image information carries the tag and magic word, its
// descriptor list holds a descriptor followed by a null pointer, and the descriptor's module
// name is the expected 8-character name. Loaded modules stay loaded for the whole run.
#pragma once

#include <string>
#include <string_view>

#include "qor/image.h"

namespace qor::runtime {

struct LoadedModule {
  std::string path;               // the file that was loaded
  const ImageInformation* image;  // what mcn_main answered
  const ProcedureDescriptor* descriptor;
};

// The module name ("qorzep", "qorzq") that serves a procedure name, or empty when none does.
std::string module_name_for_procedure(std::string_view procedure);

// Folders searched for modules, in order: beside the executable, $QOR_MODULE_PATH, the install.
std::string module_search_path();

// The first readable `<name>.so` in the module folders, or empty when there is none.
std::string module_file(const std::string& module_name);

// Loads (or finds already loaded) the module of `procedure`. Null with *error set on failure.
const LoadedModule* module_for_procedure(std::string_view procedure, ServiceRoot& root, std::string* error);

// Checks an image information block against the expected module name; empty when it is good,
// else what is wrong.
std::string check_image(const ImageInformation* image, std::string_view module_name);

}  // namespace qor::runtime
