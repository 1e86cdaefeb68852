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

}  // namespace zep
