#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "carving/signature_list.hpp"

namespace quendrix::carving {

// Bounds on what is read as a signature file: the files are a few KiB of short lines.
inline constexpr std::size_t kMaxSignatureFileBytes = 4u << 20;
inline constexpr std::size_t kMaxSignatureLineBytes = 4096;

// Why the text cannot be a signature file (a NUL byte, a line longer than the bound, more
// bytes than the bound), or nullopt when it may be one.
std::optional<std::string> signatureTextProblem(std::string_view text);

// "Couldn't open source file: " with the file's full path and the reason.
std::string signatureFileFailure(const std::filesystem::path& path, std::string_view reason);

// The lines of one signature file, read as 8-bit text. CR LF or LF ends a line; reading past
// the last line gives empty text.
class SignatureLines {
 public:
  // nullopt, with the message "Couldn't open source file: ", the file's full path and the
  // reason in *failure, when the file cannot be opened or is no signature text at all.
  static std::optional<SignatureLines> open(const std::filesystem::path& path,
                                            std::string* failure);
  static SignatureLines fromText(std::string text);

  bool atEnd() const { return pos_ >= text_.size(); }
  // The next line, or empty text beyond the end.
  std::string_view next();

 private:
  explicit SignatureLines(std::string text) : text_(std::move(text)) {}
  std::string text_;
  std::size_t pos_ = 0;
};

// The extension of line 1 as the readers store it: the first character (the dot) as written
// and the rest through the name sanitiser; empty text stays empty.
std::string safeExtensionValue(std::string_view value);

// Reads one record from its six lines the way the section reader does. Returns nullopt at
// the end of the file (only the first line is tested for it).
std::optional<FileType1> readSectionRecord(SignatureLines& lines);

// Appends every record of the lines to the list of the named section: "General" to
// lists.general, "Advance" to lists.advance; any other name reads and stores nothing.
// Records that can never match (no header, offset below 1) are left out.
void readSection(SignatureLines& lines, std::string_view section, PhotoSignatures& lists);

// Opens folder/fileName and reads it as the section; the failure message when it cannot be
// opened.
std::optional<std::string> loadSection(const std::filesystem::path& folder,
                                       std::string_view fileName, std::string_view section,
                                       PhotoSignatures& lists);

// How many records of the text could ever match (records with a header and an offset).
std::size_t countUsableRecords(SignatureLines lines);

// The start-up load: "General" from the first Photo file, "Advance" from the second, then the
// open-and-close check of the four start-up files. The first failure's message, or nullopt.
std::optional<std::string> loadPhotoSignatures(const std::filesystem::path& folder,
                                               PhotoSignatures& lists);

}  // namespace quendrix::carving
