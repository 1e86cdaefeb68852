// Implements the module's entry points that the host calls by name: mcn_main, which stores the
// service root and answers with the image information block, and zkvercn1, which copies out the
// version record. Both modules share this file; each supplies its own procedure descriptor
// (`module_procedure_descriptor`, in its image file).
//
// Invariant: mcn_main does nothing but store the root and the image handle: no memory, no
// messages, no parsing. Calling it again stores the new root and returns the same block.
#include "zep/module_entry.h"

#include <cstring>

#include "qor/build_info.h"
#include "qor/host_calls.h"

ServiceRoot* qor_module_root = nullptr;
ImageHandle qor_module_image = nullptr;

namespace zep {
namespace {

constexpr const char* kEmpty = "";

void fill_image_information(ImageInformation& info) {
  std::memcpy(info.tag, QOR_IMAGE_TAG, sizeof QOR_IMAGE_TAG - 1);
  info.magic = QOR_IMAGE_MAGIC;
  info.word_8 = 8;
  std::strncpy(info.host_release, QOR_HOST_RELEASE, sizeof info.host_release);
  std::strncpy(info.release_stamp, QOR_RELEASE_STAMP, sizeof info.release_stamp);
  std::strncpy(info.build_date, QOR_BUILD_DATE, sizeof info.build_date);
  info.maker_notice = QOR_MAKER_NOTICE;
  std::memcpy(info.level, "001", 3);
  info.descriptors[0] = &module_procedure_descriptor;
  info.descriptors[1] = nullptr;
  info.descriptor_list = info.descriptors;
  const char* texts[16] = {module_procedure_descriptor_name(),
                           QOR_VERSION_TEXT,
                           QOR_RELEASE_STAMP,
                           QOR_HOST_RELEASE,
                           QOR_BUILD_DATE,
                           QOR_COMPILER_TEXT,
                           QOR_MAKER_NOTICE};
  for (int i = 0; i < 16; ++i) info.version.texts[i] = texts[i] != nullptr ? texts[i] : kEmpty;
  info.version.time_stamp = QOR_BUILD_TIME_STAMP;
}

}  // namespace

// The block is filled in place once: its descriptor list points into the block itself.
ImageInformation& image_information() {
  static ImageInformation info{};
  static bool filled = false;
  if (!filled) {
    fill_image_information(info);
    filled = true;
  }
  return info;
}

int32_t procedure_hook_first() { return 1; }
int32_t procedure_hook_last() { return 1; }

}  // namespace zep

extern "C" __attribute__((visibility("default"))) ImageInformation* mcn_main(ServiceRoot* root, ImageHandle image) {
  qor_module_root = root;
  qor_module_image = image;
  return &zep::image_information();
}

extern "C" __attribute__((visibility("default"))) int32_t zkvercn1(void* buffer) {
  const auto* words = reinterpret_cast<const unsigned char*>(&zep::image_information().version);
  auto* out = static_cast<unsigned char*>(buffer);
  for (size_t i = 0; i < sizeof(VersionRecord); i += 8) std::memcpy(out + i, words + i, 8);
  return 0;
}
