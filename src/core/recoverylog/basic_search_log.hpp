#pragma once

#include <cstdint>
#include <string>

#include "fsrecovery/basic_search.hpp"
#include "fsrecovery/recovered_item_model.hpp"
#include "recoverylog/recovery_log.hpp"

namespace quendrix::recoverylog {

// How the volume of a Basic Search was chosen, as its log keeps it.
struct ChosenMedia {
  std::string driveKind;  // "Logical" for a volume device, "Hard Disk" for a disk or image
  MediaIdentity::Kind kind = MediaIdentity::Kind::Physical;
  std::uint16_t diskNumber = 0;  // Physical: the disk's number
  std::uint32_t partitionNumber = 0;
  std::string description;  // the chosen item as shown
};

// The header of the log of a finished (or stopped) Basic Search over request, whose volume's
// boot sector carries volumeSerial (0: none).
LogHeader basicSearchLogHeader(const ChosenMedia& chosen,
                               const fsrecovery::BasicSearchRequest& request,
                               const fsrecovery::BasicSearchOutcome& outcome,
                               std::uint64_t volumeSerial);

// A loaded Basic Search log as the scan would have left it: the volume to read again for
// listing and saving, and the outcome with the parameters the scan used.
fsrecovery::BasicSearchRequest basicSearchRequestOf(const LogHeader& header);
fsrecovery::BasicSearchOutcome basicSearchOutcomeOf(const LogHeader& header,
                                                    const fsrecovery::RecoveredItemModel& model);

}  // namespace quendrix::recoverylog
