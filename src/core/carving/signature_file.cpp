/*
 * Reads a signature file whole into memory, checks it against size, NUL and line-length bounds,
 * and hands it out line by line. A record takes six lines: extension, maximum size text, header,
 * offset, and two lines that are read and dropped. readSection puts usable records into the
 * General or Advance list. loadPhotoSignatures loads both Photo files, then checks the start-up
 * files.
 */
#include "carving/signature_file.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "carving/signature_file_names.hpp"
#include "saving/name_sanitiser.hpp"

namespace quendrix::carving {

// The checks run in order, size first, so an oversized file is reported as too large even if it
// also holds a NUL.
std::optional<std::string> signatureTextProblem(std::string_view text) {
  if (text.size() > kMaxSignatureFileBytes) {
    return "larger than " + std::to_string(kMaxSignatureFileBytes) + " bytes";
  }
  if (text.find('\0') != std::string_view::npos) return std::string("not a text file");
  std::size_t lineStart = 0;
  while (lineStart < text.size()) {
    auto eol = text.find('\n', lineStart);
    if (eol == std::string_view::npos) eol = text.size();
    // The length excludes the '\n' but counts a '\r': a line of 4096 bytes passes and one of 4097
    // fails.
    if (eol - lineStart > kMaxSignatureLineBytes) {
      return "a line longer than " + std::to_string(kMaxSignatureLineBytes) + " bytes";
    }
    lineStart = eol + 1;
  }
  return std::nullopt;
}

std::string signatureFileFailure(const std::filesystem::path& path, std::string_view reason) {
  std::string text(reason);
  // Long reasons are cut to 1024 bytes so that the message stays bounded.
  if (text.size() > 1024) text.resize(1024);
  std::error_code ec;
  auto full = std::filesystem::absolute(path, ec);
  // When the full path cannot be formed, the path as given is shown.
  if (ec) full = path;
  return std::string(kCouldNotOpenPrefix) + full.string() + ": " + text;
}

std::optional<SignatureLines> SignatureLines::open(const std::filesystem::path& path,
                                                   std::string* failure) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) {
    if (failure != nullptr) *failure = signatureFileFailure(path, std::strerror(errno));
    return std::nullopt;
  }
  std::string content;
  char chunk[8192];
  std::size_t n;
  // One byte past the bound is enough to know the file is too large.
  while (content.size() <= kMaxSignatureFileBytes &&
         (n = std::fread(chunk, 1, sizeof chunk, f)) > 0) {
    // The text can run up to one chunk past the bound. A read error ends the loop as the end of
    // file does, and what was read so far is checked.
    content.append(chunk, n);
  }
  std::fclose(f);
  if (auto problem = signatureTextProblem(content)) {
    if (failure != nullptr) *failure = signatureFileFailure(path, *problem);
    return std::nullopt;
  }
  return SignatureLines(std::move(content));
}

SignatureLines SignatureLines::fromText(std::string text) {
  return SignatureLines(std::move(text));
}

std::string_view SignatureLines::next() {
  // Past the end every call gives empty text and the position does not move.
  if (atEnd()) return {};
  const std::string_view rest = std::string_view(text_).substr(pos_);
  const auto eol = rest.find('\n');
  std::string_view line = rest.substr(0, eol);
  // A last line without '\n' moves the position to the end. A file ending in '\n' gives no extra
  // empty line.
  pos_ = eol == std::string_view::npos ? text_.size() : pos_ + eol + 1;
  // Only one trailing CR is removed, so "a\r\r" gives "a\r".
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
  return line;
}

std::string safeExtensionValue(std::string_view value) {
  // Values shorter than two characters, such as ".", pass through unchanged.
  if (value.size() < 2) return std::string(value);
  return std::string(value.substr(0, 1)) + saving::sanitizeName(value.substr(1));
}

// The lines are taken by value, so the caller's position is not moved.
std::size_t countUsableRecords(SignatureLines lines) {
  std::size_t usable = 0;
  while (auto record = readSectionRecord(lines)) {
    if (record->canMatch()) ++usable;
  }
  return usable;
}

std::optional<FileType1> readSectionRecord(SignatureLines& lines) {
  // A truncated last record still comes back, with its missing fields read as empty text.
  if (lines.atEnd()) return std::nullopt;
  FileType1 record;
  record.extension = safeExtensionValue(lineValue(lines.next()));
  record.maxSizeText = std::string(lineValue(lines.next()));
  setHeaderFromText(record, lineValue(lines.next()));
  record.offset = parseDecimalInt(lineValue(lines.next()));
  lines.next();
  lines.next();
  return record;
}

void readSection(SignatureLines& lines, std::string_view section, PhotoSignatures& lists) {
  // With an unknown section, records are still read to the end; none are kept.
  SignatureList* target = section == "General"   ? &lists.general
                          : section == "Advance" ? &lists.advance
                                                 : nullptr;
  while (auto record = readSectionRecord(lines)) {
    if (target != nullptr && record->canMatch()) target->append(std::move(*record));
  }
}

std::optional<std::string> loadSection(const std::filesystem::path& folder,
                                       std::string_view fileName, std::string_view section,
                                       PhotoSignatures& lists) {
  std::string failure;
  auto lines = SignatureLines::open(folder / fileName, &failure);
  if (!lines) return failure;
  readSection(*lines, section, lists);
  return std::nullopt;
}

std::optional<std::string> loadPhotoSignatures(const std::filesystem::path& folder,
                                               PhotoSignatures& lists) {
  // A General failure stops before Advance. If Advance fails, the General records already loaded
  // stay in lists.
  if (auto failure = loadSection(folder, kPhotoGeneralFile, "General", lists)) return failure;
  if (auto failure = loadSection(folder, kPhotoAdvanceFile, "Advance", lists)) return failure;
  // The start-up check's own result becomes the result here.
  return checkStartupSignatureFiles(folder);
}

}  // namespace quendrix::carving
