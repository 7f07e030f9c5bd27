/*
 * Turns FAT packed date and time words and NTFS FILETIME values into "DD-MON-YYYY" and "HH:MM:SS"
 * text. Both sources are first split into numeric fields and then share dateText and timeText.
 * Those write the digits by hand when every field fits two digits (four for the year) and fall
 * back to snprintf otherwise, so out-of-range fields still print in full.
 */
#include "fsrecovery/fat_date_time.hpp"

#include <array>
#include <chrono>
#include <cstdio>

namespace quendrix::fsrecovery {
namespace {

// Two decimal digits of a value below 100, as "%02u" gives them. Lists print these for every
// file, so they are put together by hand rather than through the printf machinery.
void putTwoDigits(char* at, unsigned value) {
  // Callers only pass values below 100; a larger value would put a non-digit into at[0].
  at[0] = static_cast<char>('0' + value / 10);
  at[1] = static_cast<char>('0' + value % 10);
}

std::string dateText(unsigned day, unsigned month, int year) {
  static constexpr std::array<const char*, 12> kMonths{"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                                       "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  const char* name = month >= 1 && month <= 12 ? kMonths[month - 1] : "ERR";
  // The template "00-" + month + "-0000" puts the day at offsets 0 and 1, the month name at 3 and
  // the year at 7 to 10, so 2011 is written as "20" then "11".
  if (day < 100 && year >= 0 && year <= 9999) {
    std::string text = "00-";
    putTwoDigits(text.data(), day);
    text.append(name, 3);
    text += "-0000";
    const auto y = static_cast<unsigned>(year);
    putTwoDigits(text.data() + 7, y / 100);
    putTwoDigits(text.data() + 9, y % 100);
    return text;
  }
  // Years past 9999, which a large FILETIME reaches, take this path with more digits.
  char text[24];
  std::snprintf(text, sizeof text, "%02u-%s-%04d", day, name, year);
  return text;
}

std::string timeText(unsigned hours, unsigned minutes, unsigned seconds) {
  if (hours < 100 && minutes < 100 && seconds < 100) {
    std::string text = "00:00:00";
    putTwoDigits(text.data(), hours);
    putTwoDigits(text.data() + 3, minutes);
    putTwoDigits(text.data() + 6, seconds);
    return text;
  }
  char text[24];
  std::snprintf(text, sizeof text, "%02u:%02u:%02u", hours, minutes, seconds);
  return text;
}

constexpr std::uint64_t kTicksPerSecond = 10'000'000;
constexpr std::int64_t kDaysFrom1601To1970 = 134'774;

}  // namespace

std::string fatDateText(std::uint16_t date) {
  // Bits 0 to 4 hold the day, 5 to 8 the month and 9 to 15 the years since 1980; 0x3E67 gives day
  // 7, month 3 and year 1980 + 31, so "07-MAR-2011".
  return dateText(date & 0x1Fu, (date >> 5) & 0x0Fu, (date >> 9) + 1980);
}

std::string fatTimeText(std::uint16_t time) {
  // Bits 11 to 15 hold the hours, 5 to 10 the minutes and 0 to 4 the seconds halved, so a field of
  // 29 shows 58.
  return timeText((time >> 11) & 0x1Fu, (time >> 5) & 0x3Fu, (time & 0x1Fu) * 2);
}

std::string filetimeDateText(std::uint64_t filetime) {
  using namespace std::chrono;
  // Whole days since 1601 are moved onto the 1970 epoch of sys_days, so day 134774 lands on
  // 1970-01-01.
  const auto days = static_cast<std::int64_t>(filetime / kTicksPerSecond / 86'400);
  const year_month_day ymd{sys_days{} + std::chrono::days{days - kDaysFrom1601To1970}};
  return dateText(static_cast<unsigned>(ymd.day()), static_cast<unsigned>(ymd.month()),
                  static_cast<int>(ymd.year()));
}

std::string filetimeTimeText(std::uint64_t filetime) {
  // This is the second within the day; sub-second ticks are dropped.
  const std::uint64_t secondOfDay = filetime / kTicksPerSecond % 86'400;
  return timeText(static_cast<unsigned>(secondOfDay / 3600),
                  static_cast<unsigned>(secondOfDay / 60 % 60),
                  static_cast<unsigned>(secondOfDay % 60));
}

}  // namespace quendrix::fsrecovery
