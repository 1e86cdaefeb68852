// The module's image records (see module_entry.cpp). Each module defines its procedure
// descriptor in its own image file; the shared entry code lists it.
#pragma once

#include "qor/image.h"

// The module's one procedure descriptor and its module name as a plain text.
extern const ProcedureDescriptor module_procedure_descriptor;
const char* module_procedure_descriptor_name();

extern "C" ImageInformation* mcn_main(ServiceRoot* root, ImageHandle image);
extern "C" int32_t zkvercn1(void* buffer);

namespace zep {

// The module's image information block (built once, filled by the build's texts).
ImageInformation& image_information();

// The descriptor hooks that the host calls around a procedure; both return 1.
int32_t procedure_hook_first();
int32_t procedure_hook_last();

// A module's procedure descriptor: the words the layout fixes, the module name `name`
// (blank-padded to eight characters), its entry and its own word; the default hook is left to
// the host.
constexpr ProcedureDescriptor procedure_descriptor(const char (&name)[9], QorProcedureEntry entry,
                                                   uint32_t module_word) {
  return ProcedureDescriptor{
      .fixed_a = QOR_DESCRIPTOR_FIXED_A,
      .fixed_b = QOR_DESCRIPTOR_FIXED_B,
      .fixed_c = QOR_DESCRIPTOR_FIXED_C,
      .fixed_d = QOR_DESCRIPTOR_FIXED_D,
      .module_name = {name[0], name[1], name[2], name[3], name[4], name[5], name[6], name[7]},
      .reserved = 0,
      .entry = entry,
      .fixed_e = QOR_DESCRIPTOR_FIXED_E,
      .fixed_f = QOR_DESCRIPTOR_FIXED_F,
      .module_word = module_word,
      .fixed_g = QOR_DESCRIPTOR_FIXED_G,
      .hook_first = &procedure_hook_first,
      .default_hook = nullptr,
      .hook_last = &procedure_hook_last,
      .fixed_h = QOR_DESCRIPTOR_FIXED_H,
  };
}

}  // namespace zep
