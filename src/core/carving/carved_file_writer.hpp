#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "carving/carved_file_finder.hpp"
#include "carving/carved_namer.hpp"
#include "carving/carving_events.hpp"
#include "carving/output_file.hpp"

namespace quendrix::carving {

inline constexpr const char* kOutputFailureMessage =
    "Unable to continue saving recovered data.\n\nEither Destination Drive is inaccessible or "
    "there is no free space available in drive to save recovered data.";

// A carved file written whole and closed.
struct FinishedFile {
  std::string_view extension;  // without the dot, as the file's name carries it
  std::string_view name;
  const std::filesystem::path& path;
  PassKind pass;
  std::uint64_t startSector;  // the sector its header was found in
  std::uint64_t length = 0;
  bool endFound = false;  // its format's own end was found and it ends there
};

// Writes the files a finder reports under the pass folder: names them through the namer,
// creates each one new (never through a link, never into an existing file), appends its
// growths and closes it at its end. A file that could not be written whole is not reported
// as finished; the first failure is reported once through outputError and refuses every
// later event, which ends the pass.
class CarvedFileWriter final : public CarvingEventSink {
 public:
  struct Settings {
    CarvingVariant variant = CarvingVariant::Photo;
    PassKind pass = PassKind::General;
    std::filesystem::path passRoot;
    CarvedNamer* namer = nullptr;
    OutputOpener open = openOutputFile;
    std::function<void(const FinishedFile&)> finished;
    std::function<void(std::string_view)> outputError;
  };

  explicit CarvedFileWriter(Settings settings);
  ~CarvedFileWriter() override;
  CarvedFileWriter(const CarvedFileWriter&) = delete;
  CarvedFileWriter& operator=(const CarvedFileWriter&) = delete;

  bool fileStarted(const CarvedFileStart& start) override;
  bool fileGrew(const CarvedFileGrowth& growth) override;
  void fileEnded(const CarvedFileEnd& end) override;

  bool failed() const { return failed_; }
  std::uint64_t filesOpened() const { return opened_; }
  std::uint64_t filesWritten() const { return written_; }
  // Files removed again because their start was no file of their format.
  std::uint64_t filesRejected() const { return rejected_; }

 private:
  struct Open {
    CarvedFileId id = 0;
    std::FILE* file = nullptr;
    std::string extension;
    std::string name;
    std::filesystem::path path;
    std::uint64_t startSector = 0;
    std::uint64_t written = 0;
    std::uint64_t ticket = 0;  // the namer's, for its name
  };

  Open* find(CarvedFileId id);
  void fail();
  // Frees a file's name and number for the next file, and its folder when it is left empty.
  void release(const Open& f);
  // Removes the folder of a file that left it, when it is empty and not the pass folder.
  void leaveFolder(const std::filesystem::path& path);
  // Moves a kept file to the name and folder of the type its content shows.
  void retype(Open& f, std::string_view type);
  // True when something holds the name: it is never removed or written over.
  static bool nameTaken(const std::filesystem::path& path);

  Settings settings_;
  std::vector<Open> open_;
  bool failed_ = false;
  std::uint64_t opened_ = 0;
  std::uint64_t written_ = 0;
  std::uint64_t rejected_ = 0;
};

}  // namespace quendrix::carving
