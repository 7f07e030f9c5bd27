/*
 * Builds the DFXML report of a search. add makes one entry per file written whole and hands the
 * file to FileDigests for its MD5. countRejected adds per-pass tallies. write pairs the digests
 * with the entries by position and writes the XML to a temporary file, which it then renames over
 * the target. finishSearchReport picks the target, report.xml or the first free numbered name
 * unless a path is given, and stores the path and any failure in the outcome.
 */
#include "carving/carving_report.hpp"

#include <fstream>
#include <vector>

#include "storage/md5.hpp"
#include "storage/sector.hpp"

namespace quendrix::carving {
namespace {

// Replaces the five markup characters with entities. Control characters below 0x20 other than tab
// and newline, carriage return included, become '?'; bytes from 0x80 up pass through unchanged.
std::string escapeXml(std::string_view text) {
  std::string out;
  for (const char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&apos;";
        break;
      default:
        // Control characters are not allowed in XML 1.0 text.
        if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') {
          out += '?';
        } else {
          out += c;
        }
    }
  }
  return out;
}

}  // namespace

CarvingReport::CarvingReport(std::string source, std::filesystem::path searchRoot)
    : source_(std::move(source)), root_(std::move(searchRoot)) {}

std::optional<std::string> CarvingReport::md5Of(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  storage::Md5 md5;
  std::vector<char> buffer(1 << 16);
  // Reads in 64 KiB chunks; the final short read still has its gcount bytes hashed before the
  // stream's failed state ends the loop.
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto got = static_cast<std::size_t>(in.gcount());
    md5.update(std::as_bytes(std::span(buffer.data(), got)));
  }
  // Reaching end of file sets only eof and fail; bad() tells a real read error from that.
  if (in.bad()) return std::nullopt;
  return md5.finishHex();
}

void CarvingReport::add(const FinishedFile& file) {
  std::error_code ec;
  auto relative = std::filesystem::relative(file.path, root_, ec);
  // When the path cannot be made relative to the search folder, the report keeps the full path.
  if (ec || relative.empty()) relative = file.path;
  entries_.push_back({relative.generic_string(),
                      std::string(file.extension),
                      file.pass,
                      storage::sectorToByte(file.startSector),
                      file.length,
                      file.endFound,
                      {}});
  // Digests are added in the same order as entries, so write can pair them by index.
  digests_.add(file.path);
}

void CarvingReport::countRejected(PassKind pass, std::uint64_t files) {
  // Slot 0 is the General pass; every other pass kind counts in slot 1.
  rejected_[pass == PassKind::General ? 0 : 1] += files;
}

std::optional<std::string> CarvingReport::write(const std::filesystem::path& path) {
  auto digests = digests_.finish();
  // When there are fewer digests than entries, the trailing entries keep an empty MD5, and their
  // hashdigest element is left out.
  for (std::size_t i = 0; i < entries_.size() && i < digests.size(); ++i) {
    entries_[i].md5 = std::move(digests[i]);
  }
  // The temporary file sits beside the target, with ".tmp" added.
  const auto temporary = std::filesystem::path(path.string() + ".tmp");
  {
    std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
    if (!out) return "cannot write " + temporary.string();
    out << "<?xml version='1.0' encoding='UTF-8'?>\n"
           "<dfxml xmloutputversion='1.0' xmlns='http://www.forensicswiki.org/wiki/"
           "Category:Digital_Forensics_XML' xmlns:dc='http://purl.org/dc/elements/1.1/' "
           "xmlns:q='urn:quendrix:carving'>\n"
           "  <metadata>\n    <dc:type>Carve Report</dc:type>\n  </metadata>\n"
           "  <creator>\n    <program>Quendrix</program>\n  </creator>\n"
           "  <source>\n    <image_filename>"
        << escapeXml(source_) << "</image_filename>\n    <sectorsize>" << storage::kSectorSize
        << "</sectorsize>\n  </source>\n";
    for (int p = 0; p < 2; ++p) {
      out << "  <q:rejected pass='" << (p == 0 ? "General" : "Omitted") << "'>" << rejected_[p]
          << "</q:rejected>\n";
    }
    for (const auto& e : entries_) {
      out << "  <fileobject>\n    <filename>" << escapeXml(e.name) << "</filename>\n"
          << "    <filesize>" << e.length << "</filesize>\n"
          << "    <q:type>" << escapeXml(e.extension) << "</q:type>\n"
          << "    <q:pass>" << (e.pass == PassKind::General ? "General" : "Omitted")
          << "</q:pass>\n"
          << "    <q:end_found>" << (e.endFound ? "yes" : "no") << "</q:end_found>\n"
          << "    <byte_runs>\n      <byte_run offset='0' img_offset='" << e.offset << "' len='"
          << e.length << "'/>\n    </byte_runs>\n";
      if (!e.md5.empty()) out << "    <hashdigest type='md5'>" << e.md5 << "</hashdigest>\n";
      out << "  </fileobject>\n";
    }
    out << "</dfxml>\n";
    out.flush();
    // flush comes first, so a failed write is caught before the rename.
    if (!out) return "cannot write " + temporary.string();
  }
  std::error_code ec;
  std::filesystem::rename(temporary, path, ec);
  if (ec) {
    // On a failed rename the temporary file is removed.
    std::filesystem::remove(temporary, ec);
    return "cannot write " + path.string();
  }
  return std::nullopt;
}

namespace {

// report.xml in the search's folder, or, when an earlier search left one there, the first of
// report_2.xml, report_3.xml ... that is free: an earlier report is never written over.
std::filesystem::path freeReportPath(const std::filesystem::path& root) {
  constexpr int kMaxReports = 10000;
  std::filesystem::path path = root / kReportFileName;
  std::error_code ec;
  // symlink_status treats a link that points nowhere as a taken name.
  for (int n = 2; n <= kMaxReports && std::filesystem::symlink_status(path, ec).type() !=
                                          std::filesystem::file_type::not_found;
       ++n) {
    path = root / ("report_" + std::to_string(n) + ".xml");
  }
  return path;
}

}  // namespace

void finishSearchReport(CarvingReport& report, SearchOutcome& outcome,
                        const std::filesystem::path& chosen) {
  report.countRejected(PassKind::General, outcome.general.filesRejected);
  report.countRejected(PassKind::Omitted, outcome.omitted.filesRejected);
  // An empty chosen path means the search folder's first free report name.
  outcome.report = chosen.empty() ? freeReportPath(outcome.root) : chosen;
  outcome.reportFailure = report.write(outcome.report);
}

}  // namespace quendrix::carving
