#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "carving/output_names.hpp"
#include "carving/signature_record.hpp"

namespace quendrix::carving {

// Numbers the files one finder found, from 1, in the order they started.
using CarvedFileId = std::uint64_t;

// Why a carved file ended.
enum class CarvedFileEndReason {
  NextHeader,    // a header was found; the file holds everything up to its sector
  MaximumSize,   // the file reached its record's maximum size at a block end
  EndOfRange,    // the pass read the last sector of its range
  Stopped,       // the pass was stopped or cancelled, or a consumer refused the file
  FormatEnd,     // the file's own structure says where it ends, and it ends there
  InvalidStart,  // the bytes at the header are not a file of its format: nothing is kept
  OtherType,     // another record that matched the same sector names its true type: not kept
};

// A header matched: a new file begins at the first byte of startSector.
struct CarvedFileStart {
  CarvedFileId id = 0;
  std::uint64_t startSector = 0;
  const FileType1& record;  // lives as long as the pass's signature list
  PassKind pass = PassKind::General;
  // How many files started earlier in the same sector (always 0 for the Photo variant).
  std::size_t slot = 0;
};

// The next bytes of a file: they follow, on the source, the bytes of its earlier events
// (the first growth begins at the start sector). Zero-length growths are not reported.
struct CarvedFileGrowth {
  CarvedFileId id = 0;
  std::uint64_t byteOffset = 0;      // where on the source these bytes begin
  std::span<const std::byte> bytes;  // valid only during the call
};

struct CarvedFileEnd {
  CarvedFileId id = 0;
  // The file is the first `length` bytes of its growths: their sum, or fewer when a file that
  // went on over a header is cut back to its extent, or its end lay inside the last growth.
  std::uint64_t length = 0;
  CarvedFileEndReason reason = CarvedFileEndReason::EndOfRange;
  // FormatEnd: the type (lower-case extension, no dot) the content shows the file to be, when
  // it is not its record's; the file is then kept under that extension. Empty otherwise.
  std::string_view trueType;
};

// What the carving finder reports, in source order, on the pass's thread. Every start is
// followed by its growths and exactly one end. A consumer answers false to a start or a
// growth when it cannot go on (its output failed); the finder then ends every pending file
// with the reason Stopped and the pass ends.
class CarvingEventSink {
 public:
  virtual ~CarvingEventSink() = default;
  virtual bool fileStarted(const CarvedFileStart& start) = 0;
  virtual bool fileGrew(const CarvedFileGrowth& growth) = 0;
  virtual void fileEnded(const CarvedFileEnd& end) = 0;
};

}  // namespace quendrix::carving
