#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace quendrix::saving {

// Where a file's data lies in its fixed-up MFT record.
struct NtfsDataAttribute {
  enum class Kind {
    None,         // no unnamed data attribute, or the walk met damage first: an empty file
    Resident,     // the data follows the attribute's 24-byte header
    NonResident,  // the data lies in the clusters of the attribute's run list
  };
  Kind kind = Kind::None;
  std::size_t offset = 0;  // of the attribute in the record
};

// Walks the record's attributes from the signed 16-bit first-attribute offset at 0x14 to the
// first unnamed $DATA (type 0x80, name length 0); its non-resident byte at +8 gives the kind
// (0 resident, 1 non-resident, anything else none). The walk gives none at type 0 or
// 0xFFFFFFFF, at an offset past the record's last byte, at an attribute length of 0, and at
// one reaching the last byte (an ordinary attribute) or passing it (a named $DATA).
NtfsDataAttribute findDataAttribute(std::span<const std::byte> record);

}  // namespace quendrix::saving
