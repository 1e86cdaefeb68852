// Implements the installation of the process's data-set resolver (see data_set_resolver.h).
#include "host/lang/data_set_resolver.h"

namespace qor::lang {
namespace {

DataSetResolver*& installed() {
  static DataSetResolver* resolver = nullptr;
  return resolver;
}

}  // namespace

void set_data_set_resolver(DataSetResolver* resolver) { installed() = resolver; }

DataSetResolver* data_set_resolver() { return installed(); }

}  // namespace qor::lang
