#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "fsrecovery/ntfs_record.hpp"

namespace quendrix::saving {

// The runs of one non-resident data attribute, in the order of its mapping pairs: each one
// `clusters` clusters from `lcn` (the signed deltas already added up, 64-bit fields of up to
// 8 bytes), or a sparse run without offset bytes, which holds zeros.
struct RunList {
  std::vector<fsrecovery::DataRun> runs;

  bool empty() const { return runs.empty(); }
  std::size_t size() const { return runs.size(); }
};

// Decodes the run list of the attribute at attributeOffset of a fixed-up record: the mapping
// pairs start at the 16-bit offset at +0x20 of the attribute and end at a zero header, at the
// attribute's end (the record's end when its length does not fit the record) or at a damaged
// pair (see decodeDataRuns). A start past the record gives no runs.
RunList decodeRunList(std::span<const std::byte> record, std::size_t attributeOffset);

}  // namespace quendrix::saving
