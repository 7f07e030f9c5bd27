/*
 * Converts the three time forms a recovered row can carry into seconds since 1970. std::chrono
 * calendar types reject impossible dates, and any field out of range gives nullopt rather than a
 * clamped value.
 */
#include "saving/recovered_time.hpp"

#include <array>
#include <charconv>
#include <chrono>

namespace quendrix::saving {

std::optional<std::int64_t> fatTimeToUnix(std::uint16_t date, std::uint16_t time) {
  using namespace std::chrono;
  // The date field packs years since 1980 in bits 15–9, the month in bits 8–5 and the day in bits
  // 4–0; a month or day of 0 fails ok(). For example, 0x3C67 gives 30 → 2010, month 3 and day 7.
  const int yearValue = 1980 + (date >> 9);
  const unsigned monthValue = (date >> 5) & 0x0F;
  const unsigned dayValue = date & 0x1F;
  const year_month_day ymd{year{yearValue}, month{monthValue}, day{dayValue}};
  if (!ymd.ok()) return std::nullopt;
  const unsigned hours = time >> 11;
  const unsigned minutes = (time >> 5) & 0x3F;
  // Seconds are stored in 2-second steps, so the 5-bit field can reach 31 → 62, which the check
  // below rejects.
  const unsigned seconds = (time & 0x1F) * 2U;
  if (hours > 23 || minutes > 59 || seconds > 59) return std::nullopt;
  const auto days = sys_days{ymd}.time_since_epoch().count();
  return static_cast<std::int64_t>(days) * 86400 + hours * 3600 + minutes * 60 + seconds;
}

std::optional<std::int64_t> filetimeToUnix(std::uint64_t filetime) {
  constexpr std::int64_t kSecondsFrom1601To1970 = 11644473600;
  // Divides the 100 ns count by 10^7 to whole seconds, dropping the fraction, then shifts the
  // epoch; times before 1970 come out negative.
  if (filetime == 0) return std::nullopt;
  return static_cast<std::int64_t>(filetime / 10000000) - kSecondsFrom1601To1970;
}

namespace {

// Accepts only a text made wholly of digits: from_chars stops at the first non-digit, so "1a"
// fails the end check and an empty text fails ec.
std::optional<unsigned> number(std::string_view text) {
  unsigned value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
  return value;
}

}  // namespace

std::optional<std::int64_t> listTimeToUnix(std::string_view date, std::string_view time) {
  using namespace std::chrono;
  static constexpr std::array<std::string_view, 12> kMonths{
      "JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  // The widths and dashes fix the form "DD-MMM-YYYY" and "HH:MM:SS"; the separators in the time
  // are not checked.
  if (date.size() != 11 || time.size() != 8 || date[2] != '-' || date[6] != '-') {
    return std::nullopt;
  }
  unsigned monthValue = 0;
  // Month names match only in upper case; an unknown name leaves 0, which is rejected below.
  for (unsigned i = 0; i < kMonths.size(); ++i) {
    if (date.substr(3, 3) == kMonths[i]) monthValue = i + 1;
  }
  const auto dayValue = number(date.substr(0, 2));
  const auto yearValue = number(date.substr(7, 4));
  const auto hours = number(time.substr(0, 2));
  const auto minutes = number(time.substr(3, 2));
  const auto seconds = number(time.substr(6, 2));
  if (!dayValue || !yearValue || !hours || !minutes || !seconds || monthValue == 0) {
    return std::nullopt;
  }
  const year_month_day ymd{year{static_cast<int>(*yearValue)}, month{monthValue}, day{*dayValue}};
  if (!ymd.ok() || *hours > 23 || *minutes > 59 || *seconds > 59) return std::nullopt;
  const auto days = sys_days{ymd}.time_since_epoch().count();
  return static_cast<std::int64_t>(days) * 86400 + *hours * 3600 + *minutes * 60 + *seconds;
}

}  // namespace quendrix::saving
