/*
 * Maps a file name's extension to the text of the results list's Type column. A table of
 * description groups is flattened once, on the first call, into a lookup from each listed
 * extension spelling to its description. Lookups then match the extension from the last dot
 * exactly, case included, and fall back to "File".
 */
#include "fsrecovery/file_type_description.hpp"

#include <string>
#include <unordered_map>
#include <vector>

namespace quendrix::fsrecovery {
namespace {

// One description with every extension spelling that maps to it. Upper and lower case are listed
// separately because the lookup is case-sensitive.
struct TypeGroup {
  std::string_view description;
  std::vector<std::string_view> extensions;
};

const std::unordered_map<std::string_view, std::string_view>& descriptions() {
  // The map is built on the first call, under the thread-safe initialization of function-local
  // statics, and is allocated with new so that it is never destroyed. Its keys and values are
  // views of string literals, which have static storage.
  static const auto* table = [] {
    const TypeGroup groups[] = {
        {"Microsoft Word File", {".DOC", ".doc", ".docx", ".DOCX"}},
        {"Microsoft Power Point File",
         {".PPT", ".ppt", ".PPTX", ".pptx", ".PPSX", ".ppsx", ".PPS", ".pps"}},
        {"Microsoft Excel File", {".XLS", ".xls", ".XLSX", ".xlsx"}},
        {"Icon file", {".ICO", ".ico"}},
        {"PDF file", {".PDF", ".pdf"}},
        {"Executable file", {".EXE", ".exe", ".bat", ".BAT", ".com", ".COM"}},
        {"Font file", {".TTF", ".ttf", ".FON", ".fon", ".FNT", ".fnt", ".OTF", ".otf"}},
        {"Image File", {".PS",  ".ps",  ".AI",  ".ai",  ".BMP", ".bmp",  ".GIF", ".gif", ".PNG",
                        ".png", ".PSD", ".psd", ".PSP", ".psp", ".THM",  ".thm", ".TIF", ".tif",
                        ".DRW", ".drw", ".DXF", ".dxf", ".EPS", ".eps",  ".SVG", ".svg", ".JPG",
                        ".jpg", ".MNG", ".mng", ".PCT", ".pct", ".JPEG", ".jpeg"}},
        {"Winzip File",
         {".ZIP", ".zip", ".RAR", ".rar", ".7Z", ".7z", ".DEB", ".deb", ".GZ", ".gz", ".PKG",
          ".pkg", ".SEA", ".sea", ".SIT", ".sit", ".SITX", ".sitx"}},
        {"Web file",
         {".htm", ".HTM", ".HTML", ".html", ".ASP", ".asp", ".ASPX", ".aspx", ".CSS", ".css", ".JS",
          ".js", ".JSP", ".jsp", ".PHP", ".php", ".XHTML", ".xhtml"}},
        {"Help File", {".chm", ".CHM"}},
        {"Registry file", {".REG", ".reg"}},
        {"Sound file",
         {".WAV",  ".wav",  ".AU",  ".au",  ".MP3", ".mp3", ".M4A", ".m4a", ".MID", ".mid",
          ".MIDI", ".midi", ".MPA", ".mpa", ".WMA", ".wma", ".AMR", ".amr", ".RA",  ".ra",
          ".RAM",  ".ram",  ".M3U", ".m3u", ".IFF", ".iff", ".AIF", ".aif", ".AAC", ".aac"}},
        {"Video File",
         {".AVI", ".avi", ".MOV", ".mov", ".MKV", ".mkv", ".FLV", ".flv", ".ASX", ".asx",
          ".ASF", ".asf", ".3GP", ".3gp", ".3G2", ".3g2", ".MP4", ".mp4", ".MPG", ".mpg",
          ".SWF", ".swf", ".VOB", ".vob", ".WMV", ".wmv", ".QT",  ".qt",  ".RM",  ".rm"}},
        {"C++ file", {".CPP", ".cpp", ".C", ".c"}},
        {"Backup File",
         {".BAK", ".bak", ".BUP", ".bup", ".GHO", ".gho", ".OLD", ".old", ".ORI", ".ori"}},
        {"Scripting File", {".VB", ".vb", ".WS", ".ws"}},
        {"System File", {".LNK", ".lnk", ".SYS", ".sys"}},
        {"Disk File", {".ISO", ".iso", ".VCD", ".vcd"}},
        {"Database File", {".MDBX", ".mdbx", ".SQL", ".sql", ".MDB", ".mdb", ".DB", ".db"}},
        {"Java Source Code File", {".JAVA", ".java"}},
        {"Program Information File", {".PIF", ".pif"}},
        {"BitTorrent File", {".TORRENT", ".torrent"}},
        {"Perl Script File", {".PL", ".pl"}},
        {"Temporary File", {".TMP", ".tmp"}},
        {"Header file", {".H", ".h"}},
        {"Windows Installer Package File", {".MSI", ".msi"}},
        {"Rich Text Format File", {".RTF", ".rtf"}},
        {"Mail Message File", {".MSG", ".msg"}},
        {"Comma Separated Values File", {".CSV", ".csv"}},
        {"Data File", {".DAT", ".dat"}},
        {"Dynamic Link Library File", {".DLL", ".dll"}},
        {"XML File", {".XML", ".xml"}},
        {"Microsoft Works Spreadsheet File", {".WKS", ".wks"}},
        {"Text file", {".TXT", ".txt", ".LOG", ".log"}},
        {"vCard File", {".vcf", ".VCF"}},
        {"Contact File", {".contact", ".CONTACT"}},
    };
    auto* map = new std::unordered_map<std::string_view, std::string_view>;
    for (const auto& group : groups) {
      // emplace keeps the first mapping of an extension, so a spelling listed in two groups would
      // keep the earlier group's description.
      for (const auto ext : group.extensions) map->emplace(ext, group.description);
    }
    return map;
  }();
  return *table;
}

}  // namespace

std::string_view fileExtension(std::string_view fileName) {
  // rfind takes the last dot, so "a.tar.gz" yields ".gz", "archive." yields "." (not listed), and
  // ".profile" yields the whole name.
  const auto dot = fileName.rfind('.');
  return dot == std::string_view::npos ? std::string_view() : fileName.substr(dot);
}

std::string_view fileTypeDescription(std::string_view fileName) {
  const auto& table = descriptions();
  const auto it = table.find(fileExtension(fileName));
  // Example: "REPORT.Pdf" has extension ".Pdf", which is not listed, so it shows as "File";
  // "report.pdf" shows as "PDF file". A name without a dot looks up the empty view and also gets
  // "File".
  return it == table.end() ? std::string_view("File") : it->second;
}

}  // namespace quendrix::fsrecovery
