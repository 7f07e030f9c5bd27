/*
 * Parses sector numbers strictly as unsigned decimal and wires that parser into CLI11 options.
 * addDecimalOption registers a string-taking callback that runs parseDecimal and writes the
 * caller's optional only on success, so an option that is not given stays nullopt.
 */
#include "decimal_option.hpp"

#include <charconv>

namespace quendrix::cli {

std::optional<std::uint64_t> parseDecimal(std::string_view text) {
  if (text.empty()) return std::nullopt;
  // Checking every character first rejects a sign, spaces and hex prefixes before from_chars sees
  // them; "-5" and "+5" both fail here.
  for (const char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
  }
  std::uint64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, 10);
  // from_chars gives result_out_of_range for "18446744073709551616", one past the maximum, so
  // overflow yields nullopt instead of a wrapped value.
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

CLI::Option* addDecimalOption(CLI::App& cmd, const std::string& name,
                              std::optional<std::uint64_t>& value, const std::string& help) {
  auto* option = cmd.add_option_function<std::string>(
      name,
      [&value, name](const std::string& text) {
        const auto parsed = parseDecimal(text);
        if (!parsed) {
          throw CLI::ValidationError(name, "'" + text +
                                               "' is not a decimal number from 0 to "
                                               "18446744073709551615");
        }
        value = *parsed;
      },
      help);
  option->type_name("N");
  return option;
}

}  // namespace quendrix::cli
