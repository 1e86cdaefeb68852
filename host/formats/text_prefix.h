// Implements the case-insensitive comparison of the first characters of two texts, with which
// a procedure tests a command argument against a letter or a keyword prefix. Upper-casing
// follows the service root's table (host/runtime/service_root.h), so that the host and the
// modules agree: ASCII letters only, other bytes (parts of UTF-8 characters) compare as they
// are.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qor::formats {

// Compares at most n bytes of a and b after upper-casing, stopping after a NUL byte in
// either: 0 when they agree, else the 1-based position of the first difference, negative when
// a sorts first (bytes compare unsigned).
int32_t prefix_compare(const char* a, const char* b, size_t n);

}  // namespace qor::formats
