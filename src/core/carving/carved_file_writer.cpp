#include "carving/carved_file_writer.hpp"

#include <algorithm>
#include <cctype>
#include <cerrno>

namespace quendrix::carving {
namespace {

// A folder that refuses every name would otherwise be tried for ever.
constexpr int kMaxRefusedNames = 100000;

}  // namespace

CarvedFileWriter::CarvedFileWriter(Settings settings) : settings_(std::move(settings)) {
  open_.reserve(32);
}

CarvedFileWriter::~CarvedFileWriter() {
  for (auto& f : open_) {
    if (f.file != nullptr) std::fclose(f.file);
  }
}

CarvedFileWriter::Open* CarvedFileWriter::find(CarvedFileId id) {
  auto it = std::find_if(open_.begin(), open_.end(), [id](const Open& f) { return f.id == id; });
  return it == open_.end() ? nullptr : &*it;
}

void CarvedFileWriter::fail() {
  if (failed_) return;
  failed_ = true;
  if (settings_.outputError) settings_.outputError(kOutputFailureMessage);
}

bool CarvedFileWriter::fileStarted(const CarvedFileStart& start) {
  if (failed_) return false;
  CarvedNamer& namer = *settings_.namer;
  auto choice = namer.prepare(start.record, settings_.passRoot);
  std::error_code ec;
  std::filesystem::create_directories(choice.folder, ec);
  std::filesystem::path path = choice.folder / choice.name;
  std::FILE* file = nullptr;
  for (int refused = 0;; ++refused) {
    // Whatever holds the name (an earlier search's file, a link, a folder) stays as it is;
    // the exclusive open refuses it and the next number is taken.
    const bool inTheWay = std::filesystem::exists(std::filesystem::symlink_status(path, ec));
    int error = 0;
    file = settings_.open(path, error);
    if (file != nullptr) break;
    // A name still taken, or refused for want of rights by what holds it: the next number.
    // Refused where nothing was in the way means the folder itself refuses, which no other
    // name would change.
    const bool taken = error == EEXIST || (isAccessDenied(error) && inTheWay);
    if (!taken || refused >= kMaxRefusedNames) {
      fail();
      return false;
    }
    choice.name = namer.nextName();
    path = choice.folder / choice.name;
  }
  namer.opened();
  ++opened_;
  open_.push_back({start.id, file, std::move(choice.extension), std::move(choice.name),
                   std::move(path), start.startSector, 0, choice.ticket});
  return true;
}

bool CarvedFileWriter::nameTaken(const std::filesystem::path& path) {
  // A name that cannot even be looked at counts as taken.
  std::error_code ec;
  return std::filesystem::symlink_status(path, ec).type() != std::filesystem::file_type::not_found;
}

void CarvedFileWriter::release(const Open& f) {
  settings_.namer->giveBack(f.ticket);
  leaveFolder(f.path);
}

void CarvedFileWriter::leaveFolder(const std::filesystem::path& path) {
  std::error_code ec;
  if (path.parent_path() != settings_.passRoot) {
    std::filesystem::remove(path.parent_path(), ec);  // only when it is empty
  }
}

void CarvedFileWriter::retype(Open& f, std::string_view type) {
  std::string lower;
  for (const char c : f.extension) {
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  if (lower == type) return;
  CarvedNamer& namer = *settings_.namer;
  FileType1 record;
  record.extension = "." + std::string(type);
  auto choice = namer.prepare(record, settings_.passRoot);
  std::error_code ec;
  std::filesystem::create_directories(choice.folder, ec);
  std::filesystem::path path = choice.folder / choice.name;
  // A name that something holds is passed over for the next number.
  for (int refused = 0; nameTaken(path); ++refused) {
    if (refused >= kMaxRefusedNames) return;
    choice.name = namer.nextName();
    path = choice.folder / choice.name;
  }
  std::filesystem::rename(f.path, path, ec);
  if (ec) {
    // It stays under its record's name; the new name goes back.
    namer.giveBack(choice.ticket);
    leaveFolder(path);
    return;
  }
  namer.opened();
  namer.giveBack(f.ticket);
  leaveFolder(f.path);
  f.extension = std::move(choice.extension);
  f.name = std::move(choice.name);
  f.path = std::move(path);
  f.ticket = choice.ticket;
}

bool CarvedFileWriter::fileGrew(const CarvedFileGrowth& growth) {
  if (failed_) return false;
  Open* f = find(growth.id);
  if (f == nullptr) return true;
  if (std::fwrite(growth.bytes.data(), 1, growth.bytes.size(), f->file) != growth.bytes.size()) {
    fail();
    return false;
  }
  f->written += growth.bytes.size();
  return true;
}

void CarvedFileWriter::fileEnded(const CarvedFileEnd& end) {
  Open* f = find(end.id);
  if (f == nullptr) return;
  const bool closed = std::fclose(f->file) == 0;
  f->file = nullptr;
  if (!closed) fail();
  std::error_code ec;
  const bool dropped = end.reason == CarvedFileEndReason::InvalidStart ||
                       end.reason == CarvedFileEndReason::OtherType;
  if (dropped) {
    // Not a file of its format, or written under its true type by another record.
    std::filesystem::remove(f->path, ec);
    release(*f);
    if (end.reason == CarvedFileEndReason::InvalidStart) ++rejected_;
  } else if (!failed_ && end.length < f->written) {
    // Cut back to its extent, or its end lay inside the last bytes written.
    std::filesystem::resize_file(f->path, end.length, ec);
    if (ec) fail();
  }
  if (!failed_ && !dropped && !end.trueType.empty()) retype(*f, end.trueType);
  // Only a file that got every byte it was given counts as carved.
  if (!failed_ && !dropped) {
    ++written_;
    if (settings_.finished) {
      settings_.finished({f->extension, f->name, f->path, settings_.pass, f->startSector,
                          std::min(end.length, f->written),
                          end.reason == CarvedFileEndReason::FormatEnd});
    }
  }
  open_.erase(open_.begin() + (f - open_.data()));
}

}  // namespace quendrix::carving
