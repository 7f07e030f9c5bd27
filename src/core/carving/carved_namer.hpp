#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "carving/extension_table.hpp"
#include "carving/output_names.hpp"
#include "carving/signature_record.hpp"

namespace quendrix::carving {

// Chooses the folder and name of every carved file and keeps the counters behind them.
class CarvedNamer {
 public:
  struct Choice {
    std::filesystem::path folder;  // the extension folder, under the pass folder
    std::string name;
    std::string extension;  // bare and made safe, as the name and folder carry it
    std::uint64_t ticket = 0;  // names this choice for giveBack
  };

  virtual ~CarvedNamer() = default;
  // Called as a pass begins.
  virtual void beginPass(PassKind pass) = 0;
  // The folder and first name for a new file of the record.
  virtual Choice prepare(const FileType1& record, const std::filesystem::path& passRoot) = 0;
  // After the last name was refused with access denied: the next number's name, same folder.
  virtual std::string nextName() = 0;
  // The last name was opened.
  virtual void opened() {}
  // The file of this choice was not kept: when no later file took a number after it, its
  // number and folder place go to the next file, so that kept files are numbered without gaps.
  virtual void giveBack(std::uint64_t ticket) = 0;

 protected:
  // What a choice changed, to be undone by giveBack.
  struct Undo {
    std::uint64_t ticket = 0;
    std::size_t row = 0;  // the folder row
    std::uint64_t count = 0;
    std::string folderName;
    std::uint64_t number = 0;  // the number before the choice
  };
  static Undo remember(std::uint64_t ticket, const ExtensionTable& table, const ExtensionRow& row,
                       std::uint64_t number);
  // Puts the folder row back as it was; false when it is no longer there.
  static bool restore(const Undo& undo, ExtensionTable& table);
  // The first time a pass uses a folder row: when an earlier search left folders of that
  // extension in the pass folder, the row goes on in the last of them, counting its files.
  static void continueEarlierFolder(ExtensionRow& row, const std::filesystem::path& passRoot);
  std::uint64_t tickets_ = 0;
};

// The extension of a record as carved names use it: without its first character (the dot)
// and passed through the name sanitiser, so that it is one harmless path component.
std::string carvedExtension(std::string_view recordExtension);

// Advances the row's folder for one more file: returns the name suffix for it ("_001" ...).
std::string_view takeFolderPlace(ExtensionRow& row, std::uint64_t filesPerFolder);

// Photo: "GNDR" or "THDR", one number per pass over all types, the case of the signature file.
class PhotoNamer final : public CarvedNamer {
 public:
  explicit PhotoNamer(ExtensionTable& table, std::uint64_t filesPerFolder = kFilesPerFolder)
      : table_(table), filesPerFolder_(filesPerFolder) {}

  void beginPass(PassKind pass) override;
  Choice prepare(const FileType1& record, const std::filesystem::path& passRoot) override;
  std::string nextName() override;

  std::uint64_t filesStarted() const { return counter_; }
  void giveBack(std::uint64_t ticket) override;

 private:
  Undo last_;
  ExtensionTable& table_;
  std::uint64_t filesPerFolder_;
  const char* prefix_ = "GNDR";
  std::uint64_t counter_ = 0;
  std::string suffix_;
  std::string extension_;
  // What this pass has looked up of an earlier search's files in its folder.
  bool numbersLookedUp_ = false;
  std::set<std::string> foldersLookedUp_;
};

// Video and Signature: the upper-case extension as prefix and the row's own number, which
// keeps counting through both passes.
class FileTypeNamer final : public CarvedNamer {
 public:
  explicit FileTypeNamer(ExtensionTable& rows, std::uint64_t filesPerFolder = kFilesPerFolder)
      : rows_(rows), filesPerFolder_(filesPerFolder) {}

  void beginPass(PassKind pass) override;
  Choice prepare(const FileType1& record, const std::filesystem::path& passRoot) override;
  std::string nextName() override;
  void opened() override;
  void giveBack(std::uint64_t ticket) override;

 private:
  // The last choice of each extension: numbers run per extension.
  std::map<std::string, Undo> last_;
  ExtensionTable& rows_;
  std::uint64_t filesPerFolder_;
  std::string extension_;
  std::string suffix_;
  std::uint64_t number_ = 0;
  std::set<std::string> lookedUp_;  // the extensions this pass has looked up earlier files of
};

}  // namespace quendrix::carving
