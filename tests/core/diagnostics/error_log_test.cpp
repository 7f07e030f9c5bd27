/*
 * Tests the composed error code and message for an ErrorIdentity, and the one-letter labels for
 * search modes. It checks that ErrorLog writes UTF-16LE entries with a single byte order mark and
 * appends. It checks that guardStep turns any throw into a report and a false return. It checks
 * the fixed text that composeReportText builds around an error message, with or without a support
 * address.
 */
#include "diagnostics/error_log.hpp"

#include <gtest/gtest.h>

#include <cstdlib>

#include "diagnostics/error_guard.hpp"
#include "diagnostics/report_text.hpp"
#include "support/reporters.hpp"
#include "support/temp_dir.hpp"
#include "text/utf16.hpp"

namespace quendrix::diagnostics {
namespace {

TEST(ErrorIdentityTest, ComposesCodeAndMessage) {
  struct Case {
    ErrorIdentity id;
    const char* code;
    const char* message;
  };
  // The code is "0x00", the uppercased id, then the area and the mode, joined by underscores: "8c"
  // becomes 0x008C. The message trims blanks and a trailing "..." from the step text, so "
  // Searching for data files ...  " becomes "Searching for data files".
  const Case cases[] = {
      {{"1E_A_1", "LD", recoveryModeLabel(SearchMode::Photo), "List info of all connected disk"},
       "0x001E_A_1_LD_P",
       "Error while executing \" List info of all connected disk \" command (0x001E_A_1_LD_P)"},
      {{"1H", "LD", "P", "Scanning for drive partition..."},
       "0x001H_LD_P",
       "Error while executing \" Scanning for drive partition \" command (0x001H_LD_P)"},
      {{"1e_a", "ld", recoveryModeLabel(SearchMode::None), "Fetching drive details..."},
       "0x001E_A_LD_M",
       "Error while executing \" Fetching drive details \" command (0x001E_A_LD_M)"},
      {{"2A", "R", "s", "  Searching for data files ...  "},
       "0x002A_R_S",
       "Error while executing \" Searching for data files \" command (0x002A_R_S)"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(composeErrorCode(c.id), c.code);
    EXPECT_EQ(composeErrorMessage(c.id), c.message);
  }
}

TEST(ErrorIdentityTest, ModeLabels) {
  EXPECT_EQ(recoveryModeLabel(SearchMode::Basic), "B");
  EXPECT_EQ(recoveryModeLabel(SearchMode::Deep), "D");
  EXPECT_EQ(recoveryModeLabel(SearchMode::Photo), "P");
  EXPECT_EQ(recoveryModeLabel(SearchMode::Video), "S");
  // Video and Signature share the label "S".
  EXPECT_EQ(recoveryModeLabel(SearchMode::Signature), "S");
  EXPECT_EQ(recoveryModeLabel(SearchMode::None), "M");
}

// TZ=UTC makes formatLogTime independent of the host zone. 1733760930 is shown on a 12-hour clock
// as 04:15:30 PM.
TEST(ErrorLogTest, WritesUtf16WithOneByteOrderMarkAndAppends) {
  ::setenv("TZ", "UTC", 1);
  ::tzset();
  test::TempDir dir;
  ErrorLog log(dir / "Error_Log.txt");
  const ErrorIdentity id{"8c", "LD", "M", "Fetching drive details..."};
  const std::time_t when = 1733760930;  // 09-Dec-2024 16:15:30 UTC
  ASSERT_TRUE(log.append(id, when));
  ASSERT_TRUE(log.append(id, when));
  const std::string entry =
      "Date and Time\t:\t09-Dec-2024  04:15:30 PM\r\n"
      "Error Code\t:\t0x008C_LD_M\r\n"
      "Error Message\t:\tError while executing \" Fetching drive details \" command "
      "(0x008C_LD_M)\r\n" +
      std::string(92, '=') + "\r\n";
  EXPECT_EQ(composeLogEntry(id, formatLogTime(when)), entry);
  const std::string bytes = test::readFile(log.path());
  // Two appends give one FF FE mark followed by the entry twice. The substring check confirms
  // little-endian order: "D" then a zero byte.
  EXPECT_EQ(bytes, "\xFF\xFE" + text::utf8ToUtf16Le(entry) + text::utf8ToUtf16Le(entry));
  EXPECT_EQ(bytes.substr(2, 4), std::string("D\0a\0", 4));
}

TEST(ErrorLogTest, UnwritableLogIsSkippedSilently) {
  ErrorLog log("/nonexistent/folder/Error_Log.txt");
  // A log folder that cannot be created shows up only as a false return from append, with no
  // exception.
  EXPECT_FALSE(log.append({"1", "X", "M", "x"}, 0));
}

TEST(ErrorGuardTest, ReportsAnyFaultAndLetsTheCallerGoOn) {
  test::RecordingReporter reporter;
  int ran = 0;
  // A step that returns normally is reported as nothing and yields true. A std::exception's what()
  // becomes the detail. Any other thrown value gets the detail "Problem occur.".
  EXPECT_TRUE(guardStep(reporter, {"1", "A", "M", "x"}, [&] { ++ran; }));
  EXPECT_FALSE(guardStep(reporter, {"2", "A", "M", "x"}, [] { throw std::runtime_error("bad"); }));
  EXPECT_FALSE(guardStep(reporter, {"3", "A", "M", "x"}, [] { throw 42; }));
  EXPECT_EQ(ran, 1);
  std::vector<std::string> codes;
  for (const auto& r : reporter.reports) codes.push_back(composeErrorCode(r.id) + ":" + r.detail);
  EXPECT_EQ(codes, (std::vector<std::string>{"0x002_A_M:bad", "0x003_A_M:Problem occur."}));
}

TEST(ReportTextTest, JoinsTheFixedParts) {
  const auto text = composeReportText("Error while executing \" X \" command (0x001_A_M)",
                                      "support@example.org");
  // rfind(x, 0) == 0 checks that the text starts with x. The support note comes first, followed by
  // 45 '=' characters.
  EXPECT_EQ(text.rfind("Note: You should Send this information to support email: "
                       "support@example.org\n" +
                           std::string(45, '=') + "\n\nError while executing",
                       0),
            0u);
  EXPECT_NE(text.find("while using \n\"Quendrix (Photo and Video)\"\n\nMy Operating system is: "),
            std::string::npos);
  EXPECT_TRUE(text.ends_with("Manufacturer: \n"));
}

// A build without a support address does not send the user to an empty one.
TEST(ReportTextTest, WithoutASupportAddressStartsWithTheError) {
  const std::string message = "Error while executing \" X \" command (0x001_A_M)";
  const auto text = composeReportText(message, "");
  // With an empty address, the support note is left out and the text begins with the error message
  // itself.
  EXPECT_EQ(text.rfind(message + "\n\nUser encountered following error", 0), 0u);
  EXPECT_EQ(text.find("support email"), std::string::npos);
  EXPECT_TRUE(text.ends_with("Manufacturer: \n"));
}

}  // namespace
}  // namespace quendrix::diagnostics
