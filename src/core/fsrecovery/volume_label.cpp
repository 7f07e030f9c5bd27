/*
 * Reads a volume's label: on FAT it sits at a fixed boot-sector offset, while on NTFS the boot
 * sector is decoded into MFT geometry, the $Volume record is read and fixed up, and its name
 * attribute is decoded from UTF-16LE. readVolumeLabel picks the path by type name and returns an
 * empty string whenever a read or check fails.
 */
#include "fsrecovery/volume_label.hpp"

#include <cstdint>
#include <vector>

#include "fsrecovery/ntfs_record.hpp"
#include "fsrecovery/ntfs_volume.hpp"
#include "storage/ntfs_boot_sector.hpp"
#include "text/utf16.hpp"

namespace quendrix::fsrecovery {
namespace {

constexpr std::uint32_t kVolumeRecord = 3;
constexpr std::uint32_t kVolumeNameAttribute = 0x60;
constexpr std::size_t kLabelLength = 11;
// A record larger than this is no record a label is read from.
constexpr std::uint32_t kMaxRecordSectors = 8;

}  // namespace

std::string fatBootLabel(std::span<const std::byte> bootSector, bool fat32) {
  const std::size_t signatureAt = fat32 ? 0x42 : 0x26;
  const std::size_t labelAt = fat32 ? 0x47 : 0x2B;
  // A sector too short for the label field gives an empty label instead of a read past the span.
  if (bootSector.size() < labelAt + kLabelLength) return {};
  if (std::to_integer<std::uint8_t>(bootSector[signatureAt]) != 0x29) return {};
  std::string label;
  for (std::size_t i = 0; i < kLabelLength; ++i) {
    const auto c = std::to_integer<std::uint8_t>(bootSector[labelAt + i]);
    label += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '?';
  }
  while (!label.empty() && label.back() == ' ') label.pop_back();
  return label == "NO NAME" ? std::string() : label;
}

std::string ntfsVolumeName(std::span<const std::byte> record) {
  std::string name;
  forEachAttribute(record, [&name](const NtfsAttribute& attribute) {
    // Other attribute types return true; the first 0x60 attribute returns false whether or not it
    // yielded a name, and a non-resident one leaves the name empty.
    if (attribute.type != kVolumeNameAttribute) return true;
    if (!attribute.nonResident && attribute.content) {
      const auto content = *attribute.content;
      name = text::utf16LeToUtf8(
          {reinterpret_cast<const std::uint8_t*>(content.data()), content.size()});
    }
    return false;
  });
  return name;
}

std::string readVolumeLabel(storage::Volume& volume, std::string_view typeName) {
  std::vector<std::byte> boot(storage::kSectorSize);
  if (!volume.readSectors(0, 1, boot)) return {};
  if (typeName == "FAT16" || typeName == "FAT32") return fatBootLabel(boot, typeName == "FAT32");
  if (typeName != "NTFS") return {};
  const auto decoded = storage::NtfsBootSector::decode(boot);
  if (!decoded) return {};
  const auto geometry = ntfsGeometry(*decoded, 0);
  // Rejecting a zero MFT start or a record size of 0 or above 8 sectors keeps the buffer below
  // small and the record address meaningful.
  if (!geometry || geometry->mftStart == 0 || geometry->recordSectors == 0 ||
      geometry->recordSectors > kMaxRecordSectors) {
    return {};
  }
  std::vector<std::byte> record(std::size_t{geometry->recordSectors} * storage::kSectorSize);
  // Record 3 lies three record sizes past the MFT start; with mftStart 1000 and 2-sector records
  // it is read at sector 1006.
  const std::uint64_t at =
      geometry->mftStart + std::uint64_t{kVolumeRecord} * geometry->recordSectors;
  // A result below mftStart means the addition wrapped past 64 bits.
  if (at < geometry->mftStart || !volume.readSectors(at, geometry->recordSectors, record))
    return {};
  if (!hasFileSignature(record)) return {};
  // The fixup is applied before the attributes are parsed, after the "FILE" signature check.
  applyFixup(record);
  return ntfsVolumeName(record);
}

}  // namespace quendrix::fsrecovery
