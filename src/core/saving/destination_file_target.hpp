#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "saving/destination_rules.hpp"
#include "saving/file_target.hpp"

namespace quendrix::saving {

// One recovered file on the destination, under the destination rules: the name is resolved
// when it is opened, every write is checked (a full destination stops the save, any other
// failure counts the file as failed) and the closed file keeps its recovered date.
class DestinationFileTarget final : public FileTarget {
 public:
  enum class Outcome {
    Pending,  // not opened yet
    Written,  // opened, every write succeeded and the file was closed
    Skipped,  // the name resolution or the long-path window left it out
    Failed,   // it could not be created, or a write or the close failed
    Full,     // the destination filled up
  };

  // `path` is the planned target; `displayName` the file's name, already sanitised.
  DestinationFileTarget(DestinationRules& rules, std::string path, std::string displayName,
                        std::optional<std::int64_t> modified = std::nullopt);
  ~DestinationFileTarget() override;

  OpenResult open() override;
  bool write(std::span<const std::byte> bytes) override;
  void close() override;
  void createEmpty() override;

  Outcome outcome() const { return outcome_; }
  // Where the file was written (after open).
  const std::string& path() const { return path_; }
  std::uint64_t bytesWritten() const { return written_; }

 private:
  void failWith(DestinationError e);

  DestinationRules& rules_;
  std::string path_;
  std::string displayName_;
  std::optional<std::int64_t> modified_;
  std::unique_ptr<DestinationFile> file_;
  Outcome outcome_ = Outcome::Pending;
  std::uint64_t written_ = 0;
};

}  // namespace quendrix::saving
