#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>
#include <set>
#include <sstream>

#include "carving/ends/end_finder.hpp"
#include "carving/file_type_search.hpp"
#include "carving/photo_search.hpp"
#include "carving/signature_file.hpp"
#include "posix_raw_device.hpp"
#include "storage/md5.hpp"
#include "support/require_fixture.hpp"
#include "support/temp_dir.hpp"
#include "support/test_paths.hpp"

namespace quendrix::carving {
namespace {

class FailingReporter final : public diagnostics::ErrorReporter {
 public:
  void report(const diagnostics::ErrorIdentity& id, const std::string& detail) override {
    ADD_FAILURE() << id.stepCode << ": " << detail;
  }
};

struct Carved {
  std::filesystem::path path;
  std::string extension;
  bool endFound = false;
};

// Runs the Photo search (both passes) and the Video and Signature searches (every type) over
// an image and gathers what they carved, by start sector and search.
class Carver {
 public:
  explicit Carver(CarvedExtent extent) {
    services_.opener = &opener_;
    services_.progress = &progress_;
    services_.mediaRemoved = &decision_;
    services_.extent = extent;
    services_.outputError = [](std::string_view m) { ADD_FAILURE() << m; };
  }

  void run(const std::filesystem::path& image) {
    const std::uint64_t sectors = std::filesystem::file_size(image) / 512;
    PhotoSignatures photo;
    ASSERT_EQ(loadPhotoSignatures(test::binDir(), photo), std::nullopt);
    collect("photo");
    PhotoSearch photoSearch(photo, services_, reporter_);
    const auto p = photoSearch.run({image.string(), 0, sectors, out_.path(), true, {}}, {});
    EXPECT_FALSE(p.stopped);
    EXPECT_EQ(p.reportFailure, std::nullopt);
    reports.push_back(p.report);
    rejected += p.general.filesRejected + p.omitted.filesRejected;
    for (const std::string mode : {"Video", "Signature"}) {
      std::vector<ExtensionItem> items;
      ASSERT_EQ(loadModeExtensions(test::binDir(), mode, items), std::nullopt);
      collect(mode == "Video" ? "video" : "signature");
      FileTypeSearch search(test::binDir(), services_, reporter_);
      const auto o = search.run({mode, image.string(), 0, sectors, out_.path(), items, {}}, {});
      EXPECT_FALSE(o.stopped);
      EXPECT_EQ(o.reportFailure, std::nullopt);
      reports.push_back(o.report);
      rejected += o.general.filesRejected + o.omitted.filesRejected;
    }
  }

  std::multimap<std::pair<std::uint64_t, std::string>, Carved> carved;
  std::uint64_t rejected = 0;
  std::vector<std::filesystem::path> reports;

 private:
  void collect(std::string search) {
    services_.finished = [this, search](const FinishedFile& f) {
      std::string ext(f.extension);
      for (char& c : ext) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
      carved.emplace(std::make_pair(f.startSector, search), Carved{f.path, ext, f.endFound});
    };
  }

  test::TempDir out_;
  platform::PosixDeviceOpener opener_;
  NullProgressSink progress_;
  storage::FixedMediaRemovedDecision decision_{storage::MediaRemovedChoice::Cancel};
  FailingReporter reporter_;
  CarvingServices services_;
};

struct Row {
  std::filesystem::path original;
  std::uint64_t sector = 0;
  std::uint64_t length = 0;
  std::string extension;
  std::string search;
};

std::vector<Row> readManifest(const std::filesystem::path& path) {
  std::vector<Row> rows;
  std::ifstream in(path);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Row r;
    std::string original, sector, length;
    std::getline(fields, original, '\t');
    std::getline(fields, sector, '\t');
    std::getline(fields, length, '\t');
    std::getline(fields, r.extension, '\t');
    std::getline(fields, r.search, '\t');
    r.original = original;
    r.sector = std::stoull(sector);
    r.length = std::stoull(length);
    rows.push_back(r);
  }
  return rows;
}

const std::filesystem::path& exactDir() {
  static const std::filesystem::path dir = test::fixtureDir() / "exact";
  return dir;
}

// Real files of every format with an end finder, sector-aligned between filler: each comes
// back byte for byte under its own extension, once; the thumbnail inside the Exif JPEG comes back
// as a file of its own without cutting the JPEG; a cut file keeps its extent up to the next
// file's sector.
TEST(ExactEndsTest, EveryFileComesBackByteForByte) {
  QUENDRIX_REQUIRE_FIXTURE(exactDir() / "exact.img");
  const auto rows = readManifest(exactDir() / "exact_manifest.tsv");
  ASSERT_GE(rows.size(), 20u);
  const std::string image = test::readFile(exactDir() / "exact.img");
  Carver carver(CarvedExtent::Exact);
  carver.run(exactDir() / "exact.img");

  for (const auto& row : rows) {
    SCOPED_TRACE(row.original.filename().string() + " at sector " + std::to_string(row.sector));
    const std::string want = image.substr(row.sector * 512, row.length);
    if (row.length == std::filesystem::file_size(row.original)) {
      EXPECT_EQ(want, test::readFile(row.original));
    }
    auto [from, to] = carver.carved.equal_range({row.sector, row.search});
    std::vector<std::string> seen;
    bool exact = false;
    for (auto it = from; it != to; ++it) {
      if (it->second.extension != row.extension) continue;
      const std::string got = test::readFile(it->second.path);
      seen.push_back(std::to_string(got.size()) + " bytes");
      exact = exact || got == want;
    }
    EXPECT_TRUE(exact) << "want " << row.length << " bytes ." << row.extension << ", carved "
                       << ::testing::PrintToString(seen);
    // Types that share a header (ZIP and the documents built on it) give one file, under the
    // type its content shows.
    EXPECT_EQ(std::distance(from, to), 1);
  }
  // No file starts anywhere else: the system headers a program stream repeats and the frames
  // of an MP3 that fall on a sector start belong to their stream and start no file.
  std::set<std::uint64_t> starts;
  for (const auto& row : rows) starts.insert(row.sector);
  for (const auto& [key, file] : carver.carved) {
    EXPECT_TRUE(starts.count(key.first)) << file.path << " starts at sector " << key.first;
  }
}

// Every search writes a DFXML report beside its pass folders: well-formed, one file object
// per carved file with the MD5 of its bytes and its byte run on the source.
TEST(ExactEndsTest, ReportsListEveryCarvedFileWithItsDigest) {
  QUENDRIX_REQUIRE_FIXTURE(exactDir() / "exact.img");
  Carver carver(CarvedExtent::Exact);
  carver.run(exactDir() / "exact.img");
  ASSERT_EQ(carver.reports.size(), 3u);
  std::size_t objects = 0;
  for (const auto& report : carver.reports) {
    SCOPED_TRACE(report.string());
    ASSERT_EQ(report.filename(), "report.xml");
    const std::string xml = test::readFile(report);
    if (std::system("command -v xmllint >/dev/null 2>&1") == 0) {
      EXPECT_EQ(std::system(("xmllint --noout '" + report.string() + "'").c_str()), 0);
    }
    for (std::size_t at = xml.find("<fileobject>"); at != std::string::npos;
         at = xml.find("<fileobject>", at + 1)) {
      ++objects;
      auto field = [&](const std::string& open, const std::string& close) {
        const auto from = xml.find(open, at) + open.size();
        return xml.substr(from, xml.find(close, from) - from);
      };
      const std::string name = field("<filename>", "</filename>");
      const std::string bytes = test::readFile(report.parent_path() / name);
      storage::Md5 md5;
      md5.update(std::as_bytes(std::span(bytes.data(), bytes.size())));
      EXPECT_EQ(field("<hashdigest type='md5'>", "</hashdigest>"), md5.finishHex()) << name;
      EXPECT_EQ(field("<filesize>", "</filesize>"), std::to_string(bytes.size())) << name;
      const auto offset = std::stoull(field("img_offset='", "'"));
      EXPECT_EQ(offset % 512, 0u) << name;
      EXPECT_TRUE(carver.carved.count({offset / 512, "photo"}) +
                      carver.carved.count({offset / 512, "video"}) +
                      carver.carved.count({offset / 512, "signature"}) >
                  0)
          << name;
    }
  }
  EXPECT_EQ(objects, carver.carved.size());
}

// The same image with raw extents: each file runs on past its end, up to the next header.
TEST(ExactEndsTest, RawExtentsRunFromHeaderToHeader) {
  QUENDRIX_REQUIRE_FIXTURE(exactDir() / "exact.img");
  const auto rows = readManifest(exactDir() / "exact_manifest.tsv");
  const std::string image = test::readFile(exactDir() / "exact.img");
  Carver carver(CarvedExtent::Raw);
  carver.run(exactDir() / "exact.img");
  const auto& plain = rows.front();
  ASSERT_EQ(plain.extension, "jpg");
  const auto next = std::find_if(rows.begin() + 1, rows.end(),
                                 [&](const Row& r) { return r.search == plain.search; });
  ASSERT_NE(next, rows.end());
  auto it = carver.carved.find({plain.sector, plain.search});
  ASSERT_NE(it, carver.carved.end());
  const std::string got = test::readFile(it->second.path);
  EXPECT_EQ(got.size(), (next->sector - plain.sector) * 512);
  EXPECT_EQ(got.substr(0, plain.length), image.substr(plain.sector * 512, plain.length));
}

// Each finder reads its file in any pieces: one byte at a time, odd pieces, or whole, with
// random bytes after it, and says where it ends.
TEST(ExactEndsTest, FindersEndTheSameWhateverThePieces) {
  QUENDRIX_REQUIRE_FIXTURE(exactDir() / "exact_manifest.tsv");
  std::mt19937 random(5);
  for (const auto& row : readManifest(exactDir() / "exact_manifest.tsv")) {
    if (row.original.filename().string().starts_with("cut.")) continue;
    SCOPED_TRACE(row.original.filename().string());
    std::string bytes = test::readFile(row.original);
    const std::uint64_t size = bytes.size();
    for (int i = 0; i < 4096; ++i) bytes.push_back(static_cast<char>(random()));
    for (const std::size_t piece : {std::size_t{1}, std::size_t{509}, bytes.size()}) {
      auto finder = makeEndFinder(row.extension);
      if (!finder) continue;
      EndState state = EndState::Reading;
      for (std::size_t at = 0; at < bytes.size() && state == EndState::Reading; at += piece) {
        const auto n = std::min(piece, bytes.size() - at);
        state = finder->feed(std::as_bytes(std::span(bytes.data() + at, n)));
      }
      EXPECT_EQ(state, EndState::Found) << "pieces of " << piece;
      EXPECT_EQ(finder->end(), size) << "pieces of " << piece;
    }
  }
}

// Starts that are no file of their format: rejected at once.
TEST(ExactEndsTest, PlainlyInvalidStartsAreRejected) {
  struct Case {
    const char* extension;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"jpg",
       std::string("\xFF\xD8\xFF\xE0\x00\x01JFIF", 10)},  // a segment shorter than its length
      {"jpg", std::string("\xFF\xD8\xFF\xE1\x00\x08"
                          "Exif\x00\x00"
                          "AB",
                          14)},  // no marker next
      {"png", std::string("\x89PNG\r\n\x1A\n\x00\x00\x00\x0DIH\x01R", 16)},
      {"gif", "GIF89b......."},
      {"bmp",
       std::string("BM\x10\x00\x00\x00\x00\x00\x00\x00\x36\x00\x00\x00\x28\x00\x00\x00", 18)},
      {"zip", std::string("PK\x03\x04\xFF\xFF\x00\x00\x77\x77", 10) + std::string(20, '\0')},
      {"mp4", std::string("\x00\x00\x00\x18gibberish", 13) + std::string(8, '\0')},
      {"pdf", "%PDX-1.4"},
      {"wav", std::string("RIFF\x10\x00\x00\x00"
                          "AVI ",
                          12)},
      // A compound file header with no byte-order mark and no sector size.
      {"doc", std::string("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8) + std::string(504, '\0')},
      {"flac", std::string("fLaC\x04\x00\x00\x22", 8)},    // no STREAMINFO first
      {"ts", std::string("\x47\x40\x00\x00\x00\x00", 6)},  // a reserved adaptation code
      {"mpg", std::string("\x00\x00\x01\xBA\x00\x00\x00\x00\x00\x00\x00\x00", 12)},
      // An M2TS time stamp, then no transport packet.
      {"mts", std::string("\x00\x01\x02\x03\x48\x40\x00\x10\x00\x00", 10)},
      // One MPEG-1 layer III frame header (128 kbit/s, 44.1 kHz: 417 bytes), then no second.
      {"mp3", std::string("\xFF\xFB\x90\x64", 4) + std::string(413, 'x') + "next"},
      // Five frames of one kind, then one of another sample rate: too short a run.
      {"mp3",
       [] {
         std::string frames;
         for (int i = 0; i < 5; ++i)
           frames += std::string("\xFF\xFB\x90\x64", 4) + std::string(413, 'x');
         return frames + std::string("\xFF\xFB\x94\x64", 4) + std::string(600, 'x');
       }()},
      {"rar", std::string("Rar!\x1A\x07\x00\x00\x00\x01\x00\x00\x07\x00", 14)},  // type 1
      {"rar", std::string("Rar!\x1A\x07\x01\x00\x00\x00\x00\x00\x03\x07\x00\x00", 16)},
  };
  for (const auto& c : cases) {
    auto finder = makeEndFinder(c.extension);
    ASSERT_TRUE(finder) << c.extension;
    EXPECT_EQ(finder->feed(std::as_bytes(std::span(c.bytes.data(), c.bytes.size()))),
              EndState::Invalid)
        << c.extension;
  }
}

// 64 MiB of random bytes hold no file; a sector made to look like a JPEG start in it is
// rejected and counted, not written.
TEST(ExactEndsTest, RandomBytesYieldNoFile) {
  test::TempDir dir;
  const auto image = dir.path() / "random.img";
  {
    std::ofstream out(image, std::ios::binary);
    std::mt19937_64 random(64);
    std::vector<std::uint64_t> block(65536);
    for (int b = 0; b < 128; ++b) {
      for (auto& v : block) v = random();
      if (b == 7) {
        // FF D8 FF E1, then a length and garbage where the next marker should be.
        block[0] = 0x4141'0010'E1FF'D8FFull;
        block[1] = 0x4242'4242'4242'4242ull;
        block[2] = 0x4343'4343'4343'4343ull;
      }
      if (b == 9) {
        // An MPEG-1 layer III frame header, and random bytes where the next should be.
        block[64] = (block[64] & ~0xFFFF'FFFFull) | 0x6490'FBFFull;
      }
      out.write(reinterpret_cast<const char*>(block.data()),
                static_cast<std::streamsize>(block.size() * sizeof(std::uint64_t)));
    }
  }
  ASSERT_EQ(std::filesystem::file_size(image), 64u << 20);
  Carver carver(CarvedExtent::Exact);
  carver.run(image);
  EXPECT_TRUE(carver.carved.empty()) << carver.carved.size() << " files, the first at sector "
                                     << carver.carved.begin()->first.first;
  // The two planted starts, and any frame sync the random bytes hold at a sector start.
  EXPECT_GE(carver.rejected, 2u);
}

// Files that are not kept (a start that is no file, a type its content disowns) give their
// numbers back, and a file whose content names another type of its family moves to that
// type's folder and numbers: the files kept are numbered from 1 without gaps.
TEST(ExactEndsTest, KeptFilesAreNumberedWithoutGapsUnderTheirTrueType) {
  QUENDRIX_REQUIRE_FIXTURE(exactDir() / "exact_manifest.tsv");
  const auto originals = exactDir() / "originals";
  test::TempDir dir;
  const auto image = dir.path() / "family.img";
  std::string bytes(1024, '\0');
  std::map<std::string, std::uint64_t> sectorOf;
  const auto lay = [&](const std::string& name, const std::string& data) {
    sectorOf[name] = bytes.size() / 512;
    bytes += data;
    bytes.resize((bytes.size() + 512 + 511) / 512 * 512, '\0');
  };
  // A JPEG start whose first segment runs into garbage, then a real JPEG.
  lay("fake.jpg", std::string("\xFF\xD8\xFF\xE1\x00\x10"
                              "Exif\x00\x00QQQQQQQQQQ",
                              22));
  for (const char* name : {"plain.jpg", "letter.docx", "archive.zip", "clip.wmv", "sound.wma"}) {
    lay(name, test::readFile(originals / name));
  }
  test::writeFile(image, bytes);
  Carver carver(CarvedExtent::Exact);
  carver.run(image);

  struct Want {
    const char* name;
    const char* search;
    const char* savedAs;
  };
  const Want wants[] = {
      {"plain.jpg", "photo", "GNDR00001.jpg"},
      {"letter.docx", "signature", "DOCX00001.DOCX"},
      {"archive.zip", "signature", "ZIP00001.ZIP"},  // not 2: the DOCX was no plain ZIP
      // The video search's ASF record finds both; the audio-only one is a WMA.
      {"clip.wmv", "video", "WMV00001.WMV"},
      {"sound.wma", "video", "WMA00001.WMA"},
      // The signature search's ASF record is named for audio; the one with video is a WMV.
      {"clip.wmv", "signature", "WMV00001.WMV"},
      {"sound.wma", "signature", "WMA00001.WMA"},
  };
  for (const auto& w : wants) {
    SCOPED_TRACE(std::string(w.name) + " in the " + w.search + " search");
    auto [from, to] = carver.carved.equal_range({sectorOf[w.name], w.search});
    ASSERT_EQ(std::distance(from, to), 1);
    EXPECT_EQ(from->second.path.filename(), w.savedAs);
    EXPECT_EQ(test::readFile(from->second.path), test::readFile(originals / w.name));
  }
  EXPECT_EQ(carver.carved.count({sectorOf["fake.jpg"], "photo"}), 0u);
  EXPECT_GE(carver.rejected, 1u);
  // Nothing is left under the names given back, nor in folders of types not kept (the pass
  // folders themselves are made either way).
  for (const auto& report : carver.reports) {
    const auto root = report.parent_path();
    for (const auto& e : std::filesystem::recursive_directory_iterator(root)) {
      if (e.is_directory() && e.path().parent_path() != root) {
        EXPECT_FALSE(std::filesystem::is_empty(e.path())) << e.path();
      }
    }
  }
}

}  // namespace
}  // namespace quendrix::carving
