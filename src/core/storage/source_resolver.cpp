/*
 * Turns the text a user gave for a source into an opened, sized source, or into a refusal with a
 * message for the user. The name is parsed, mapped to a path through the disk table, and the
 * device opened once to learn its size. diskSourceOf then turns a resolved source into the disk
 * that the partition readers work on, with a synthesized geometry.
 */
#include "storage/source_resolver.hpp"

#include "storage/sector.hpp"
#include "storage/source_spec.hpp"

namespace quendrix::storage {

DevicePathTable diskTable(PlatformServices& platform, const std::vector<std::string>& imageFiles) {
  return DevicePathTable(platform.systemDiskPaths(), imageFiles);
}

SourceResolution resolveSource(std::string_view text, DevicePathTable disks,
                               RawDeviceOpener& opener) {
  SourceResolution out;
  const auto named = parseSourceSpec(text);
  // A name that does not parse is a usage error and never reaches the disk table.
  if (!named) {
    out.refusal = SourceRefusal::InvalidName;
    out.message =
        "invalid source '" + std::string(text) + "' (use an image file, a device or disk:N)";
    return out;
  }
  const auto path = resolveSourcePath(*named, disks);
  // When no path comes back, the message reads named->diskNumber directly and reports that number
  // as missing.
  if (!path) {
    out.refusal = SourceRefusal::NoSuchDisk;
    out.message = "no disk number " + std::to_string(*named->diskNumber) + " on this machine";
    return out;
  }
  const auto device = opener.open(*path);
  if (!device) {
    out.refusal = SourceRefusal::Unreadable;
    out.message = "cannot open " + *path + " for reading";
    out.error = opener.lastError();
    // The system's reason is appended only when the opener reported one.
    if (out.error) out.message += ": " + out.error.message();
    return out;
  }
  ResolvedSource source;
  source.path = *path;
  const auto bytes = device->sizeBytes();
  // A device that cannot tell its size gives totalSectors 0 with sizeKnown false, so callers can
  // tell an unknown size from an empty source.
  source.sizeKnown = bytes.has_value();
  source.totalSectors = byteToSector(bytes.value_or(0));
  if (named->diskNumber) {
    source.diskNumber = static_cast<std::uint32_t>(*named->diskNumber);
  } else {
    // Any other path takes its number from the table, and one not yet listed is added to it. disks
    // is taken by value, so the addition goes into this function's copy; if add gives nothing, the
    // number is 0.
    auto number = disks.numberOf(*path);
    if (!number) number = disks.add(*path);
    source.diskNumber = static_cast<std::uint32_t>(number.value_or(0));
  }
  out.source = std::move(source);
  return out;
}

DiskSource diskSourceOf(const ResolvedSource& source) {
  DiskSource disk;
  disk.devicePath = source.path;
  disk.diskNumber = source.diskNumber;
  disk.totalSectors = source.totalSectors;
  disk.geometry = DiskGeometry::synthesized(source.totalSectors);
  return disk;
}

}  // namespace quendrix::storage
