// A recovery log is a file the user picks: any bytes must load or be refused without a crash,
// a hang or an allocation beyond the file's size, and a refused log leaves the tree empty. A
// log that loads is written again and must load the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "fsrecovery/recovered_item_model.hpp"
#include "recoverylog/load_decisions.hpp"
#include "recoverylog/log_encoder.hpp"
#include "recoverylog/log_loader.hpp"

namespace {

using namespace quendrix;

class EverywhereAtItsPlace final : public recoverylog::MediaCheck {
 public:
  recoverylog::MediaLocation locate(const recoverylog::MediaIdentity& media,
                                    const recoverylog::SelectedVolumeRecord&) override {
    return {recoverylog::MediaLocation::Found::AtSavedPlace, media.devicePath, media.diskNumber};
  }
};

recoverylog::LoadOutcome loadAs(std::span<const std::byte> bytes, recoverylog::LogMode mode,
                                fsrecovery::RecoveredItemModel& model) {
  recoverylog::FixedDecisions yes(true);
  EverywhereAtItsPlace media;
  NullProgressSink progress;
  return recoverylog::loadRecoveryLog(bytes, mode, yes, media, model, progress);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const std::byte> bytes(reinterpret_cast<const std::byte*>(data), size);
  for (const auto mode : {recoverylog::LogMode::Basic, recoverylog::LogMode::Deep}) {
    fsrecovery::RecoveredItemModel model;
    const auto outcome = loadAs(bytes, mode, model);
    if (outcome.result != recoverylog::LoadOutcome::Result::Loaded) {
      if (!model.tree().empty() || model.nodes().size() != 0) std::abort();
      continue;
    }
    const std::string again = recoverylog::encodeRecoveryLog(outcome.header, model);
    fsrecovery::RecoveredItemModel reloaded;
    const auto second =
        loadAs({reinterpret_cast<const std::byte*>(again.data()), again.size()}, mode, reloaded);
    if (second.result != recoverylog::LoadOutcome::Result::Loaded) std::abort();
    if (reloaded.nodes().size() != model.nodes().size()) std::abort();
    if (recoverylog::encodeRecoveryLog(second.header, reloaded) != again) std::abort();
  }
  return 0;
}
