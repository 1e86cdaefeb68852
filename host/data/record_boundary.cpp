// Implements the search for a cut between two records (see record_boundary.h).
//
// The quotes of the whole text are counted first (their parity is enough), sixteen bytes at a
// time; then the text is walked back from its end, taking off the quotes passed, to the first
// line end with an even count before it. The last record end is usually a few dozen bytes from the end, so the walk
// is short and the count, which has no branch per byte, is most of the cost.
#include "host/data/record_boundary.h"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qor::data {
namespace {

// Whether the n bytes at `text` hold an odd number of quotes. The masks of the quotes of each
// sixteen bytes are combined by exclusive or, which keeps the parity of their count: one bit
// count at the end instead of one per block.
bool odd_quotes(const char* text, size_t n) {
  unsigned masks = 0;
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i quote = _mm_set1_epi8('"');
  for (; i + 16 <= n; i += 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(text + i));
    masks ^= static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, quote)));
  }
#endif
  bool odd = std::popcount(masks) % 2 != 0;
  for (; i < n; ++i) odd ^= text[i] == '"';
  return odd;
}

}  // namespace

size_t complete_records_length(const char* text, size_t n) {
  bool odd_before = odd_quotes(text, n);  // among the bytes before i + 1
  for (size_t i = n; i-- > 0;) {
    const char c = text[i];
    if (c == '"') {
      odd_before = !odd_before;
      continue;
    }
    if (odd_before) continue;  // inside a quoted cell
    if (c == '\n') return i + 1;
    if (c == '\r' && i + 1 < n && text[i + 1] != '\n') return i + 1;  // a lone CR
  }
  return 0;
}

}  // namespace qor::data
