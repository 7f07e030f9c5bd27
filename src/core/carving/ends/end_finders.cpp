/*
 * Maps a signature record's extension to the end finder that walks that format, and tells which
 * extensions have headers that recur inside their files. makeEndFinder first normalizes the
 * extension with lowerExtension, then tests it against each format's names in turn. Several
 * extensions share one finder, whose trueType can later name the file's real kind.
 */
#include <string>

#include "carving/ends/end_finder.hpp"
#include "carving/ends/format_ends.hpp"

namespace quendrix::carving {
namespace {

// Strips at most one leading dot and lowers ASCII letters only: ".JPG" gives "jpg", while "..gz"
// gives ".gz", which matches nothing below.
std::string lowerExtension(std::string_view extension) {
  if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
  std::string out(extension);
  for (char& c : out) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return out;
}

bool oneOf(const std::string& e, std::initializer_list<std::string_view> names) {
  for (auto n : names) {
    if (e == n) return true;
  }
  return false;
}

}  // namespace

// Returns nullptr for any extension not listed here, an empty one included.
std::unique_ptr<EndFinder> makeEndFinder(std::string_view extension) {
  const std::string e = lowerExtension(extension);
  if (e == "jpg" || e == "jpeg") return makeJpegEnd();
  if (e == "png") return makePngEnd();
  if (e == "gif") return makeGifEnd();
  if (e == "bmp") return makeBmpEnd();
  // The three RIFF formats share one finder, told apart by the four-letter form each file must
  // carry.
  if (e == "avi") return makeRiffEnd("AVI ");
  if (e == "wav") return makeRiffEnd("WAVE");
  if (e == "webp") return makeRiffEnd("WEBP");
  if (oneOf(e, {"mp4", "m4v", "mov", "3gp", "3g2", "m4a", "m4b", "heic", "heif", "avif", "cr3",
                "f4v"})) {
    return makeIsoMediaEnd();
  }
  if (oneOf(e, {"zip", "docx", "xlsx", "pptx", "odt", "ods", "odp", "odg", "epub", "jar", "apk"})) {
    return makeZipEnd();
  }
  if (oneOf(e, {"doc", "xls", "ppt", "msg"})) return makeOle2End();
  if (e == "pdf") return makePdfEnd();
  if (e == "sqlite") return makeSqliteEnd();
  if (e == "bz2") return makeBzip2End();
  if (e == "gz") return makeGzipEnd();
  if (e == "xz") return makeXzEnd();
  if (e == "7z") return makeSevenZipEnd();
  if (e == "mkv" || e == "webm") return makeEbmlEnd();
  if (oneOf(e, {"wmv", "wma", "asf"})) return makeAsfEnd();
  if (oneOf(e, {"ogg", "ogv", "oga", "opus", "spx"})) return makeOggEnd();
  if (e == "flv") return makeFlvEnd();
  if (e == "mp3") return makeMp3End();
  if (e == "flac") return makeFlacEnd();
  if (e == "mpg" || e == "vob") return makeMpegPsEnd();
  if (e == "ts") return makeMpegTsEnd();
  if (e == "mts" || e == "m2ts") return makeM2tsEnd();
  if (e == "rar") return makeRarEnd();
  if (oneOf(e, {"tif", "tiff", "cr2", "orf", "rw2", "nef", "dng", "arw"})) return makeTiffEnd();
  return nullptr;
}

// Compares the extension exactly as given, with no lowerExtension, so ".mpg" or "MPG" give false.
bool headersRecurInside(std::string_view extension) {
  const std::string e(extension);
  return oneOf(e, {"mpg", "vob", "ts", "mts", "m2ts", "mp3"});
}

}  // namespace quendrix::carving
