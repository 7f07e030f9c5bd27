// Long names arrive as UTF-16 code units read from disk: any bytes must decode to valid
// UTF-8 that survives a round trip unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "text/utf16.hpp"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace quendrix::text;
  const std::string utf8 = utf16LeToUtf8(std::span<const std::uint8_t>(data, size));
  const std::string units = utf8ToUtf16Le(utf8);
  const std::string again =
      utf16LeToUtf8({reinterpret_cast<const std::uint8_t*>(units.data()), units.size()});
  if (again != utf8) std::abort();
  return 0;
}
