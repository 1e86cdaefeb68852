// The batch module's entry points and the records the host reads by offset.
#include "zep/module_entry.h"

#include <gtest/gtest.h>

#include <cstring>

#include "host/runtime/module_loader.h"
#include "qor/host_calls.h"
#include "zep/zep_driver.h"

namespace zep {
namespace {

// mcn_main is called with a fresh root and a null image handle. The returned block must pass the
// loader's check against the module name "qorzep" with an empty reply, and it must carry the exact
// 24-byte tag and the level text. Its single descriptor is then read field by field against the
// fixed values the host reads by offset.
TEST(ModuleEntry, AnswersWithAValidImageNamingTheBatchModule) {
  ServiceRoot root{};
  ImageInformation* image = mcn_main(&root, nullptr);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(qor::runtime::check_image(image, "qorzep"), "");
  EXPECT_EQ(std::memcmp(image->tag, "QOR_Image_Information=\0\0", 24), 0);
  EXPECT_EQ(std::strncmp(image->level, "001", 8), 0);
  const ProcedureDescriptor* d = image->descriptor_list[0];
  EXPECT_EQ(image->descriptor_list, image->descriptors);  // the list lies inside the block
  // The descriptor list ends with a null entry right after its one descriptor.
  EXPECT_EQ(image->descriptor_list[1], nullptr);
  EXPECT_EQ(d->fixed_b, 0xFFFF);
  EXPECT_EQ(d->fixed_c, 1024u);
  EXPECT_EQ(d->fixed_f, 9683u);
  EXPECT_EQ(d->fixed_g, 15u);
  EXPECT_EQ(d->fixed_h, 3u);
  EXPECT_EQ(d->entry, &zep_entry);
  EXPECT_EQ(d->default_hook, nullptr);  // the host supplies its own
  EXPECT_EQ(d->hook_first(), 1);
  EXPECT_EQ(d->hook_last(), 1);
  // The call also stores the caller's root in the module-wide qor_module_root.
  EXPECT_EQ(qor_module_root, &root);
}

// The block is built once, so a second call hands back the same pointer. The globals
// qor_module_root and qor_module_image are simply overwritten with the latest arguments.
TEST(ModuleEntry, CalledTwiceStoresTheSecondRootAndReturnsTheSameBlock) {
  ServiceRoot first{};
  ServiceRoot second{};
  ImageInformation* a = mcn_main(&first, reinterpret_cast<ImageHandle>(1));
  ImageInformation* b = mcn_main(&second, reinterpret_cast<ImageHandle>(2));
  EXPECT_EQ(a, b);
  EXPECT_EQ(qor_module_root, &second);
  EXPECT_EQ(qor_module_image, reinterpret_cast<ImageHandle>(2));
  // Clears the global so no later test sees a pointer to this test's stack object.
  qor_module_root = nullptr;
}

TEST(ModuleEntry, VersionCopyFillsTheCallersBuffer) {
  // Filling the 208-byte buffer with 0xAB first means any byte zkvercn1 leaves unwritten would
  // show up as non-zero in the zero words checked below.
  alignas(8) unsigned char buffer[208];
  std::memset(buffer, 0xAB, sizeof buffer);
  EXPECT_EQ(zkvercn1(buffer), 0);
  VersionRecord copy;
  // The record is copied out of the byte buffer before its fields are read, instead of reading
  // them through a cast.
  std::memcpy(&copy, buffer, sizeof copy);
  EXPECT_STREQ(copy.texts[0], "qorzep");
  EXPECT_GT(copy.time_stamp, 0u);
  for (uint64_t word : copy.zero) EXPECT_EQ(word, 0u);
}

}  // namespace
}  // namespace zep
