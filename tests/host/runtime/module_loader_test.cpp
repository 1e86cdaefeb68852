// The loader's checks of a module's image information.
#include "host/runtime/module_loader.h"

#include <gtest/gtest.h>

#include <cstring>

namespace qor::runtime {
namespace {

// Does nothing; only its address is needed, so that the descriptor has an entry.
void entry() {}

// Builds an image that check_image accepts for "qorzep". The tag is copied without its terminator,
// the module name is blank-padded to 8 characters, and value-initialisation leaves every
// descriptor slot after the first null.
struct ImageFixture {
  ProcedureDescriptor descriptor{};
  ImageInformation image{};
  ImageFixture() {
    std::memcpy(descriptor.module_name, "qorzep  ", 8);
    descriptor.entry = &entry;
    std::memcpy(image.tag, QOR_IMAGE_TAG, sizeof QOR_IMAGE_TAG - 1);
    image.magic = QOR_IMAGE_MAGIC;
    // The tag, magic and descriptor checks below rely on these settings.
    image.word_8 = 8;
    image.descriptors[0] = &descriptor;
    image.descriptor_list = image.descriptors;
  }
};

// Each case spoils one field of a fresh fixture, and the complaint must contain the expected word.
// A second non-null descriptor slot fails just as an empty first slot does.
TEST(ModuleLoader, AcceptsAGoodImageAndNamesWhatIsWrongOtherwise) {
  struct Case {
    const char* what;
    void (*spoil)(ImageFixture&);
    const char* expected;  // part of the complaint; empty for a good image
  } cases[] = {
      {"good", [](ImageFixture&) {}, ""},
      {"tag", [](ImageFixture& f) { f.image.tag[0] = 'X'; }, "tag"},
      {"magic", [](ImageFixture& f) { f.image.magic = 1; }, "magic"},
      {"no descriptor", [](ImageFixture& f) { f.image.descriptors[0] = nullptr; }, "exactly one"},
      {"two descriptors", [](ImageFixture& f) { f.image.descriptors[1] = &f.descriptor; }, "exactly one"},
      {"name", [](ImageFixture& f) { std::memcpy(f.descriptor.module_name, "qorzq   ", 8); }, "another module"},
      {"entry", [](ImageFixture& f) { f.descriptor.entry = nullptr; }, "no entry"},
  };
  for (const Case& c : cases) {
    ImageFixture f;
    c.spoil(f);
    std::string problem = check_image(&f.image, "qorzep");
    // An empty expected word means the image must pass with an empty problem.
    if (*c.expected == '\0') {
      EXPECT_EQ(problem, "") << c.what;
    } else {
      EXPECT_NE(problem.find(c.expected), std::string::npos) << c.what << ": " << problem;
    }
  }
  // A null image is rejected with some complaint rather than accepted.
  EXPECT_FALSE(check_image(nullptr, "qorzep").empty());
}

// Procedure names match in either case ("zep", "ZQ"); a procedure with no module gives the empty
// string.
TEST(ModuleLoader, MapsProcedureNamesToModules) {
  EXPECT_EQ(module_name_for_procedure("zep"), "qorzep");
  EXPECT_EQ(module_name_for_procedure("ZQ"), "qorzq");
  EXPECT_EQ(module_name_for_procedure("means"), "");
}

}  // namespace
}  // namespace qor::runtime
