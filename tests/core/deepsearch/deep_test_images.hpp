#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "support/patched_image.hpp"

namespace quendrix::deepsearch::test {

// Small synthetic structures for the Deep Search tests, laid into a PatchedImage.

inline void put(quendrix::test::PatchedImage& img, std::uint64_t offset, std::uint64_t value,
                int bytes) {
  for (int i = 0; i < bytes; ++i) img.u8(offset + i, static_cast<std::uint8_t>(value >> (8 * i)));
}

// A FAT directory cluster's first sector: "." naming `self`, ".." naming `parent`, then
// folder entries with 8.3 names (11 characters, blank-padded) and their clusters.
inline void putDirectory(quendrix::test::PatchedImage& img, std::uint64_t sector,
                         std::uint32_t self, std::uint32_t parent,
                         const std::vector<std::pair<std::string, std::uint32_t>>& folders = {}) {
  const std::uint64_t at = sector * 512;
  const auto entry = [&](std::uint64_t e, std::string_view name11, std::uint32_t cluster) {
    img.bytes(e, name11);
    img.u8(e + 11, 0x10);
    put(img, e + 20, cluster >> 16, 2);
    put(img, e + 26, cluster & 0xFFFF, 2);
    put(img, e + 22, 0x5000, 2);  // 10:00:00
    put(img, e + 24, 0x5A81, 2);  // 2025-04-01
  };
  entry(at, ".          ", self);
  entry(at + 32, "..         ", parent);
  std::uint64_t e = at + 64;
  for (const auto& [name, cluster] : folders) {
    entry(e, name, cluster);
    e += 32;
  }
}

// A FAT16 boot sector at `sector`.
inline void putFat16Boot(quendrix::test::PatchedImage& img, std::uint64_t sector, std::uint8_t spc,
                         std::uint16_t reserve, std::uint16_t spf, std::uint16_t rootEntries,
                         std::uint32_t total) {
  const std::uint64_t at = sector * 512;
  img.bytes(at, "\xEB\x3C\x90MSWIN4.1");
  put(img, at + 0x0B, 512, 2);
  img.u8(at + 0x0D, spc);
  put(img, at + 0x0E, reserve, 2);
  img.u8(at + 0x10, 2);
  put(img, at + 0x11, rootEntries, 2);
  img.u8(at + 0x15, 0xF8);
  put(img, at + 0x16, spf, 2);
  put(img, at + 0x20, total, 4);
  img.bytes(at + 0x36, "FAT16   ");
  img.signature(sector);
}

// A plain 8.3 file entry.
inline void putFileEntry(quendrix::test::PatchedImage& img, std::uint64_t offset,
                         std::string_view name11, std::uint32_t cluster, std::uint32_t size) {
  img.bytes(offset, name11);
  img.u8(offset + 11, 0x20);
  put(img, offset + 26, cluster, 2);
  put(img, offset + 28, size, 4);
}

// A FILE record of 1024 bytes (no update sequence to apply) with one $FILE_NAME and, when
// `dataLcn` is given, a non-resident $DATA starting at that cluster, else a resident $DATA of
// `residentSize` bytes.
struct RecordSpec {
  std::uint32_t number = 0;
  std::uint32_t parent = 5;
  std::string name;  // ASCII
  bool directory = false;
  bool inUse = true;
  std::uint64_t created = 133000000000000000ull;
  std::int64_t dataLcn = -1;
  std::uint32_t residentSize = 0;
};

inline void putRecord(quendrix::test::PatchedImage& img, std::uint64_t sector,
                      const RecordSpec& r) {
  const std::uint64_t at = sector * 512;
  img.bytes(at, "FILE");
  put(img, at + 4, 0x30, 2);  // update sequence offset
  put(img, at + 6, 1, 2);     // count 1: nothing to patch
  put(img, at + 0x14, 0x38, 2);
  put(img, at + 0x16, (r.inUse ? 1 : 0) | (r.directory ? 2 : 0), 2);
  put(img, at + 0x18, 1024, 4);
  put(img, at + 0x1C, 1024, 4);
  put(img, at + 0x2C, r.number, 4);
  std::uint64_t a = at + 0x38;
  // $FILE_NAME, resident.
  const std::uint32_t content = 0x42 + 2 * static_cast<std::uint32_t>(r.name.size());
  const std::uint32_t length = (0x18 + content + 7) / 8 * 8;
  put(img, a, 0x30, 4);
  put(img, a + 4, length, 4);
  put(img, a + 0x10, content, 4);
  put(img, a + 0x14, 0x18, 2);
  const std::uint64_t c = a + 0x18;
  put(img, c, r.parent, 6);
  put(img, c + 8, r.created, 8);
  img.u8(c + 0x40, static_cast<std::uint8_t>(r.name.size()));
  img.u8(c + 0x41, 1);
  for (std::size_t i = 0; i < r.name.size(); ++i) {
    img.u8(c + 0x42 + 2 * i, static_cast<std::uint8_t>(r.name[i]));
  }
  a += length;
  if (r.dataLcn >= 0) {
    put(img, a, 0x80, 4);
    put(img, a + 4, 0x48, 4);
    img.u8(a + 8, 1);
    put(img, a + 0x20, 0x40, 2);
    put(img, a + 0x30, 4096, 8);
    img.u8(a + 0x40, 0x41);  // 1-byte length, 4-byte offset
    img.u8(a + 0x41, 1);
    put(img, a + 0x42, static_cast<std::uint64_t>(r.dataLcn), 4);
    a += 0x48;
  } else if (!r.directory) {
    put(img, a, 0x80, 4);
    put(img, a + 4, 0x18 + (r.residentSize + 7) / 8 * 8, 4);
    put(img, a + 0x10, r.residentSize, 4);
    put(img, a + 0x14, 0x18, 2);
    a += 0x18 + (r.residentSize + 7) / 8 * 8;
  }
  put(img, a, 0xFFFFFFFFu, 4);
}

// One entry of an index buffer.
struct IndexEntrySpec {
  std::uint32_t own = 0;
  std::uint32_t parent = 5;
  std::u16string name;
  bool folder = false;
  std::uint64_t realSize = 0;
  std::uint64_t created = 133000000000000000ull;
};

// An INDX buffer of 4096 bytes at `sector` (no update sequence to apply) holding the entries
// and the end entry.
inline void putIndexBuffer(quendrix::test::PatchedImage& img, std::uint64_t sector,
                           const std::vector<IndexEntrySpec>& entries, std::uint32_t vcn = 0) {
  const std::uint64_t at = sector * 512;
  img.bytes(at, "INDX");
  put(img, at + 4, 0x28, 2);
  put(img, at + 6, 1, 2);
  put(img, at + 0x10, vcn, 8);
  put(img, at + 0x18, 0x28, 4);  // first entry at 0x40
  put(img, at + 0x20, 4096 - 24, 4);
  std::uint64_t e = at + 0x40;
  for (const auto& s : entries) {
    const std::uint32_t length = (0x52 + 2 * static_cast<std::uint32_t>(s.name.size()) + 7) / 8 * 8;
    put(img, e, s.own, 6);
    put(img, e + 8, length, 2);
    put(img, e + 10, 0x42 + 2 * s.name.size(), 2);
    put(img, e + 0x10, s.parent, 6);
    put(img, e + 0x18, s.created, 8);
    put(img, e + 0x40, s.realSize, 8);
    put(img, e + 0x48, s.folder ? 0x10000000u : 0x20u, 4);
    img.u8(e + 0x50, static_cast<std::uint8_t>(s.name.size()));
    img.u8(e + 0x51, 1);
    for (std::size_t i = 0; i < s.name.size(); ++i) put(img, e + 0x52 + 2 * i, s.name[i], 2);
    e += length;
  }
  put(img, e + 8, 16, 2);
  img.u8(e + 0x0C, 2);
}

}  // namespace quendrix::deepsearch::test
