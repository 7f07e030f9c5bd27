#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "saving/destination_file_system.hpp"
#include "saving/save_decisions.hpp"

namespace quendrix::test {

using saving::DestinationError;
using saving::DestinationFile;
using saving::LongPathAnswer;
using saving::PathLimits;
using saving::ReplaceChoice;

// A destination held in memory, with small limits and failures on demand.
class MemoryDestination final : public saving::DestinationFileSystem {
 public:
  // Starts with "/" so that top-level paths have an existing parent.
  std::set<std::string> folders{"/"};
  std::map<std::string, std::string> files;
  std::map<std::string, std::int64_t> times;
  PathLimits pathLimits{4095, 255};
  // The bytes every file may hold in all before writes fail with `writeError`.
  std::uint64_t spaceLeft = UINT64_MAX;
  DestinationError writeError = DestinationError::NoSpace;
  std::uint64_t folderCalls = 0;

  // Refuses a path already taken by a file or a folder. It also refuses a path whose parent folder
  // is missing, so folders must be made from the top down. Every call is counted, including
  // refused ones.
  DestinationError makeFolder(const std::string& path) override {
    ++folderCalls;
    if (exists(path)) return DestinationError::AlreadyExists;
    if (!folders.contains(parent(path))) return DestinationError::NotFound;
    folders.insert(path);
    return DestinationError::None;
  }
  DestinationError removeFolder(const std::string& path) override {
    return folders.erase(path) != 0 ? DestinationError::None : DestinationError::NotFound;
  }
  bool exists(const std::string& path) override {
    return folders.contains(path) || files.contains(path);
  }
  // Opening truncates the file's bytes at once. The entry therefore exists even if no write
  // follows. Exclusive mode refuses an existing file, and a path naming a folder gives Other.
  DestinationError openForWrite(const std::string& path, OpenMode mode,
                                std::unique_ptr<DestinationFile>& file) override {
    if (!folders.contains(parent(path))) return DestinationError::NotFound;
    if (folders.contains(path)) return DestinationError::Other;
    if (mode == OpenMode::Exclusive && files.contains(path)) {
      return DestinationError::AlreadyExists;
    }
    files[path].clear();
    file = std::make_unique<File>(*this, path);
    return DestinationError::None;
  }
  DestinationError removeFile(const std::string& path) override {
    return files.erase(path) != 0 ? DestinationError::None : DestinationError::NotFound;
  }
  void setModifiedTime(const std::string& path, std::int64_t seconds) override {
    times[path] = seconds;
  }
  PathLimits limits() const override { return pathLimits; }

  // The names under a folder, sorted: files and folders.
  std::vector<std::string> below(const std::string& prefix) const {
    std::vector<std::string> out;
    for (const auto& f : folders) {
      if (f.starts_with(prefix + "/")) out.push_back(f + "/");
    }
    for (const auto& [f, bytes] : files) {
      if (f.starts_with(prefix + "/")) out.push_back(f);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

 private:
  // "/a" gives "/" and "/dest/x" gives "/dest".
  static std::string parent(const std::string& path) {
    const auto slash = path.rfind('/');
    return slash == 0 ? "/" : path.substr(0, slash);
  }

  class File final : public DestinationFile {
   public:
    File(MemoryDestination& fs, std::string path) : fs_(fs), path_(std::move(path)) {}
    // A write larger than the remaining space fails whole, with writeError, and appends nothing.
    // Otherwise its size is taken from the space shared by all files. For example, spaceLeft 1000
    // accepts a 600-byte write and then refuses a 500-byte one.
    DestinationError write(std::span<const std::byte> bytes) override {
      if (bytes.size() > fs_.spaceLeft) return fs_.writeError;
      fs_.spaceLeft -= bytes.size();
      fs_.files[path_].append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      return DestinationError::None;
    }
    DestinationError close() override { return DestinationError::None; }

   private:
    MemoryDestination& fs_;
    std::string path_;
  };
};

// Answers from queues set by the test, and records what was asked.
class ScriptedDecisions final : public saving::SaveDecisions {
 public:
  std::vector<ReplaceChoice> replaceAnswers;
  std::vector<LongPathAnswer> longPathAnswers;
  std::vector<std::string> replaceAsked;
  std::vector<std::string> longPathAsked;
  std::vector<std::string> fullMessages;
  std::vector<std::string> invalid;
  std::function<void(std::uint64_t started)> onFileStarted;
  std::uint64_t started = 0;

  // Takes answers from the front of the queue, but keeps the last one, which then answers every
  // later question. An empty queue gives a default-constructed choice.
  ReplaceChoice replace(const std::string& existing, const std::string&) override {
    replaceAsked.push_back(existing);
    if (replaceAnswers.empty()) return {};
    auto answer = replaceAnswers.front();
    if (replaceAnswers.size() > 1) replaceAnswers.erase(replaceAnswers.begin());
    return answer;
  }
  LongPathAnswer longPath(const std::string& path) override {
    longPathAsked.push_back(path);
    if (longPathAnswers.empty()) return {};
    auto answer = longPathAnswers.front();
    if (longPathAnswers.size() > 1) longPathAnswers.erase(longPathAnswers.begin());
    return answer;
  }
  void destinationFull(std::string_view message) override { fullMessages.emplace_back(message); }
  bool confirmSameDevice(const std::string&) override { return false; }
  void invalidEntry(std::string_view path) override { invalid.emplace_back(path); }
  // Counts from 1 and passes the new count to onFileStarted, if it is set.
  void fileStarted(std::string_view, std::string_view, std::uint64_t) override {
    ++started;
    if (onFileStarted) onFileStarted(started);
  }
};

}  // namespace quendrix::test
