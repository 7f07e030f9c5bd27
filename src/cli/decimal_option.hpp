#pragma once

#include <CLI/CLI.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace quendrix::cli {

// A sector number or count as typed: decimal digits only, so "010" is ten and not eight;
// no sign, nothing beyond 18446744073709551615.
std::optional<std::uint64_t> parseDecimal(std::string_view text);

// An option whose value is parseDecimal's; anything else is a usage error naming the option.
CLI::Option* addDecimalOption(CLI::App& cmd, const std::string& name,
                              std::optional<std::uint64_t>& value, const std::string& help);

}  // namespace quendrix::cli
