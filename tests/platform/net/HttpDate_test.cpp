#include "platform/net/HttpDate.h"

#include <gtest/gtest.h>

namespace eng {
namespace {

// 784111777 = Sun, 06 Nov 1994 08:49:37 UTC.
constexpr int64_t kExample = 784111777;

TEST(HttpDate, ParsesTheThreeFormsAndZones) {
  const std::vector<std::pair<std::string, int64_t>> cases = {
      {"Sun, 06 Nov 1994 08:49:37 GMT", kExample},
      {"Sunday, 06-Nov-94 08:49:37 GMT", kExample},
      {"Sun Nov  6 08:49:37 1994", kExample},
      {"Sun Nov 06 08:49:37 1994", kExample},
      {"  Sun, 06 Nov 1994 08:49:37 GMT\t", kExample},
      {"sun, 06 nov 1994 08:49:37 gmt", kExample},
      {"Sun, 6 Nov 1994 08:49:37 GMT", kExample},
      {"Sun, 06 Nov 1994 08:49:37 UTC", kExample},
      {"Sun, 06 Nov 1994 09:49:37 +0100", kExample},
      {"Sun, 06 Nov 1994 03:19:37 -0530", kExample},
      {"06 Nov 1994 08:49:37 GMT", kExample},
      {"Thu, 01 Jan 1970 00:00:00 GMT", 0},
      {"Wed, 31 Dec 1969 23:59:59 GMT", -1},
      {"Tue, 19 Jan 2038 03:14:08 GMT", 2147483648LL},  // past the 32-bit limit
      {"Thu, 29 Feb 2024 12:00:00 GMT", 1709208000},
      {"Tue, 29 Feb 2000 00:00:00 GMT", 951782400},
      {"Fri, 31 Dec 9999 23:59:59 GMT", 253402300799LL},
      {"Tuesday, 01-Jan-69 00:00:00 GMT", 3124224000LL},  // 2069
      {"Thursday, 01-Jan-70 00:00:00 GMT", 0},
      {"Sat, 31 Dec 2016 23:59:60 GMT", 1483228800},  // leap second counts as the next second
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    auto t = ParseHttpDate(text);
    ASSERT_TRUE(t);
    EXPECT_EQ(*t, expected);
  }
}

TEST(HttpDate, RefusesMalformedOrOutOfRangeDates) {
  const std::vector<std::string> cases = {
      "",
      "garbage",
      "Sun, 06 Nov 1994 08:49:37",       // no zone
      "Sun, 06 Nov 1994 08:49:37 PST",   // unknown zone
      "Sun, 06 Nov 1994 08:49 GMT",      // no seconds
      "Sun, 06 Nov 94 08:49:37 GMT",     // two-digit year in the fixed form
      "Sun, 31 Feb 1994 08:49:37 GMT",
      "Mon, 29 Feb 2100 00:00:00 GMT",   // not a leap year
      "Sun, 00 Nov 1994 08:49:37 GMT",
      "Sun, 06 Foo 1994 08:49:37 GMT",
      "Sun, 06 Nov 1994 24:00:00 GMT",
      "Sun, 06 Nov 1994 08:60:00 GMT",
      "Sun, 06 Nov 1994 08:49:61 GMT",
      "Sun, 06 Nov 1994 8:49:37 GMT",
      "Sun, 106 Nov 1994 08:49:37 GMT",
      "Sun, 06 Nov 1994 08:49:37 GMT extra",
      "Sun, 06 Nov 1994 08:49:37 +2400",
      "Xyz, 06 Nov 1994 08:49:37 GMT",
      "Sun,06 Nov 1994 08:49:37 GMT",
      "Sunday Nov  6 08:49:37 1994",     // long name in the asctime form
      "Sun Nov  6 08:49:37 94",
      "Sun Nov  6 08:49:37 1994 GMT",
      "Sunday, 06-Nov-994 08:49:37 GMT",
      "Sun, 06 Nov 0000 08:49:37 GMT",
  };
  for (const auto& text : cases) {
    SCOPED_TRACE(text);
    EXPECT_FALSE(ParseHttpDate(text));
  }
}

TEST(HttpDate, DaysFromCivilIsContinuousAcrossCenturies) {
  // Walk every day from 1600 to 2400 and check that the count rises by one each day.
  int64_t expected = DaysFromCivil(1600, 1, 1);
  for (int64_t y = 1600; y < 2400; ++y) {
    for (int m = 1; m <= 12; ++m) {
      const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
      const int days = m == 2 ? (leap ? 29 : 28) : (m == 4 || m == 6 || m == 9 || m == 11) ? 30 : 31;
      for (int d = 1; d <= days; ++d) ASSERT_EQ(DaysFromCivil(y, m, d), expected++) << y << "-" << m << "-" << d;
    }
  }
  EXPECT_EQ(DaysFromCivil(1970, 1, 1), 0);
  EXPECT_EQ(DaysFromCivil(2000, 3, 1), 11017);
}

}  // namespace
}  // namespace eng
