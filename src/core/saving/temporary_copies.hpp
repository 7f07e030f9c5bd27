#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fsrecovery/file_list_row.hpp"
#include "saving/destination_file_system.hpp"
#include "saving/file_extractor.hpp"
#include "saving/save_decisions.hpp"

namespace quendrix::saving {

// Temporary copies of opened recovered files begin with this.
inline constexpr std::string_view kTemporaryCopyPrefix = "QVXC";

// "QVXC<n>." followed by the extension of `fileName` (its text after the last '.', sanitised).
std::string temporaryCopyName(unsigned number, std::string_view fileName);

// The temporary copies written for "Open", in the temporary folder, numbered from 0 for the
// run and deleted when the registry goes (at exit) unless kept.
class TemporaryCopies {
 public:
  TemporaryCopies(DestinationFileSystem& fs, std::string folder);
  ~TemporaryCopies();
  TemporaryCopies(const TemporaryCopies&) = delete;
  TemporaryCopies& operator=(const TemporaryCopies&) = delete;

  // A free path for a copy of `fileName`, registered for deletion.
  std::string nextPath(std::string_view fileName);
  // Deletes every registered copy.
  void deleteAll();
  // Leaves the copies in place when the registry goes.
  void keepAll();
  std::vector<std::string> paths() const;

 private:
  DestinationFileSystem& fs_;
  std::string folder_;
  unsigned next_ = 0;
  bool keep_ = false;
  mutable std::mutex mutex_;
  std::vector<std::string> paths_;
};

// "Open": writes the recovered file of `row` to a new temporary copy through the extractor.
// Returns the copy's path, nullopt when nothing could be written (a partial copy is deleted).
std::optional<std::string> writeTemporaryCopy(const fsrecovery::FileListRow& row,
                                              FileExtractor& extractor, TemporaryCopies& copies,
                                              DestinationFileSystem& fs, SaveDecisions& decisions,
                                              std::atomic<bool>& stop);

}  // namespace quendrix::saving
