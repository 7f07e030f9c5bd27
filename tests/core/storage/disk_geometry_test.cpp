// Both headers that describe a disk are included together: they share one geometry type.
#include "storage/disk_geometry.hpp"

#include <gtest/gtest.h>

#include <type_traits>

#include "storage/disk_provider.hpp"
#include "storage/disk_source.hpp"

namespace quendrix::storage {
namespace {

// DiskFacts holds its geometry as an optional-like wrapper, and its value_type must be exactly
// DiskSource's geometry type so one can be copied into the other.
static_assert(
    std::is_same_v<decltype(DiskFacts::geometry)::value_type, decltype(DiskSource::geometry)>);

TEST(DiskGeometryTest, WhatAProviderReportsIsWhatASearchReads) {
  DiskFacts facts;
  facts.geometry = DiskGeometry{973, 255, 63, 512};
  DiskSource source;
  source.geometry = *facts.geometry;
  EXPECT_EQ(source.geometry.heads, 255u);
  EXPECT_EQ(source.geometry, *facts.geometry);
}

TEST(DiskGeometryTest, SynthesizedLayouts) {
  struct Case {
    DiskGeometry got;
    DiskGeometry expected;
  };
  // A cylinder here is 255 heads times 63 sectors, 16065 sectors. Division rounds down, so
  // 16065*2-1 sectors give 1 cylinder, and the largest count does not overflow. A sector size of 0
  // falls back to 512.
  const Case cases[] = {
      {DiskGeometry::synthesized(0), {0, 255, 63, 512}},
      {DiskGeometry::synthesized(16065 * 2 - 1), {1, 255, 63, 512}},
      {DiskGeometry::synthesized(~std::uint64_t{0}), {~std::uint64_t{0} / 16065, 255, 63, 512}},
      {DiskGeometry::synthesizedForBytes(16065ull * 512 * 3, 0), {3, 255, 63, 512}},
      {DiskGeometry::synthesizedForBytes(16065ull * 4096 * 2, 4096), {2, 255, 63, 4096}},
  };
  // The cylinder count is printed to tell which case failed.
  for (const auto& c : cases) EXPECT_EQ(c.got, c.expected) << c.expected.cylinders;
}

}  // namespace
}  // namespace quendrix::storage
