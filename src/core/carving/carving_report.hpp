#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "carving/carved_file_writer.hpp"
#include "carving/file_digests.hpp"
#include "carving/search_outcome.hpp"

namespace quendrix::carving {

// The DFXML report of one search: for every carved file its name (relative to the search's
// folder), type, pass, byte run on the source, whether its format's end was found, and its
// MD5; and per pass the starts that were no file of their format.
class CarvingReport {
 public:
  CarvingReport(std::string source, std::filesystem::path searchRoot);

  // A file written whole; its MD5 is taken from the file as written, in the background.
  void add(const FinishedFile& file);
  void countRejected(PassKind pass, std::uint64_t files);

  // Writes the report (a temporary file renamed into place), once every MD5 is taken; the
  // reason when it could not.
  std::optional<std::string> write(const std::filesystem::path& path);

  // The MD5 of a file's bytes, or nullopt when it cannot be read.
  static std::optional<std::string> md5Of(const std::filesystem::path& path);

 private:
  struct Entry {
    std::string name;
    std::string extension;
    PassKind pass;
    std::uint64_t offset;
    std::uint64_t length;
    bool endFound;
    std::string md5;
  };

  std::string source_;
  std::filesystem::path root_;
  std::vector<Entry> entries_;
  std::uint64_t rejected_[2] = {0, 0};
  FileDigests digests_;
};

// Where a search writes its report unless told otherwise: beside its pass folders.
inline constexpr const char* kReportFileName = "report.xml";

// Ends a search's report: counts its rejected starts and writes it to `chosen`, or to
// report.xml in the search's folder; notes in the outcome where it went or why it failed.
void finishSearchReport(CarvingReport& report, SearchOutcome& outcome,
                        const std::filesystem::path& chosen);

}  // namespace quendrix::carving
