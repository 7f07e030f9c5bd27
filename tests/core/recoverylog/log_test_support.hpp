#pragma once

#include <cstddef>
#include <fstream>
#include <map>
#include <memory>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "fsrecovery/recovered_item_model.hpp"
#include "recoverylog/load_decisions.hpp"
#include "recoverylog/media_check.hpp"
#include "text/utf16.hpp"

namespace quendrix::recoverylog::test {

inline std::span<const std::byte> asBytes(const std::string& s) {
  return {reinterpret_cast<const std::byte*>(s.data()), s.size()};
}

// The bytes of a hex file: pairs of hex digits separated by blanks, '#' starting a comment line.
inline std::string readHexFile(const std::string& path) {
  std::ifstream in(path);
  std::string bytes;
  std::string line;
  while (std::getline(in, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream words(line);
    std::string word;
    while (words >> word) bytes.push_back(static_cast<char>(std::stoi(word, nullptr, 16)));
  }
  return bytes;
}

inline std::string utf16(const std::string& utf8) {
  return text::utf8ToUtf16Le(utf8);
}

// Answers with fixed replies and keeps every question.
class RecordingDecisions final : public LoadDecisions {
 public:
  explicit RecordingDecisions(bool yes = true) : yes_(yes) {}
  bool switchMode(std::string_view q) override {
    questions.emplace_back(q);
    return yes_;
  }
  bool continueWithMovedMedia(std::string_view q) override {
    questions.emplace_back(q);
    return yes_;
  }
  std::vector<std::string> questions;

 private:
  bool yes_;
};

// Finds the media wherever the test says, and counts the look-ups.
class FixedPlace final : public MediaCheck {
 public:
  MediaLocation where{MediaLocation::Found::AtSavedPlace, {}, 0};
  int calls = 0;
  MediaLocation locate(const MediaIdentity& media, const SelectedVolumeRecord&) override {
    ++calls;
    if (where.found == MediaLocation::Found::AtSavedPlace) {
      return {where.found, media.devicePath, media.diskNumber};
    }
    return where;
  }
};

// Each line: the depth, the text and the node's fields, in outline order.
inline std::string outlineOf(const fsrecovery::RecoveredItemModel& model) {
  std::ostringstream out;
  model.tree().walk(fsrecovery::kNoItem, [&](fsrecovery::ItemId item, int depth) {
    out << depth << ' ' << model.tree().text(item);
    if (const auto* n = model.tree().node(item)) {
      out << " | " << n->name << ' ' << n->self << ' ' << n->parent << ' ' << n->date << ' '
          << n->time << ' ' << n->deleted << ' ' << n->cluster0Sector;
    }
    out << '\n';
    return fsrecovery::WalkStep::Descend;
  });
  return out.str();
}

}  // namespace quendrix::recoverylog::test
