#include <cstring>

#include "carving/ends/field_walker.hpp"
#include "carving/ends/format_ends.hpp"

namespace quendrix::carving {
namespace {

// SQLite 3: the page size (16-bit, 1 meaning 65536) times the page count in the header.
class SqliteEnd final : public FieldWalker {
  Step first() override { return read(32); }
  Step parse(std::span<const std::byte> f) override {
    if (std::memcmp(f.data(), "SQLite format 3", 16) != 0) return unknown();  // SQLite 2
    std::uint64_t pageSize = beField(f, 16, 2);
    if (pageSize == 1) pageSize = 65536;
    if (pageSize < 512 || (pageSize & (pageSize - 1)) != 0) return invalid();
    const std::uint64_t pages = beField(f, 28, 4);
    if (pages == 0) return unknown();  // written by an old version that kept no count
    return foundAt(pageSize * pages);
  }
};

}  // namespace

std::unique_ptr<EndFinder> makeSqliteEnd() {
  return std::make_unique<SqliteEnd>();
}

}  // namespace quendrix::carving
