#pragma once

#include <string>

#include "fsrecovery/recovered_item_model.hpp"
#include "recoverylog/recovery_log.hpp"

namespace quendrix::recoverylog {

// The bytes of a recovery log: the header's fields, the node count, the folder outline of the
// model's tree (pre-order, one tab per level below "Root", each line followed by its folder's
// record), the end-of-outline line and, for NTFS, the model's file-entry table.
std::string encodeRecoveryLog(const LogHeader& header, const fsrecovery::RecoveredItemModel& model);

}  // namespace quendrix::recoverylog
