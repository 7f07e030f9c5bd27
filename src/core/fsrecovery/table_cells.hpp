#pragma once

#include <optional>
#include <string>

namespace quendrix::fsrecovery {

// The decimal text the working tables hold for a number; empty for a cell never filled.
template <typename T>
std::string decimalCell(const std::optional<T>& value) {
  return value ? std::to_string(*value) : std::string();
}

}  // namespace quendrix::fsrecovery
