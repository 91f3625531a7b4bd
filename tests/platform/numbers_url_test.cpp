/*
 * Checks number formatting and URL handling, where small deviations would change stored ids,
 * request texts or links. Formatting is compared with exact strings, covering rounding, sign,
 * locale and the limits of the integer range. The URL tests build text with URLComponents and
 * parse it back, so that escaping and parsing are checked against each other, and then feed in
 * malformed input.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/foundation/numbers.hpp"
#include "platform/foundation/url.hpp"

namespace brisel::platform {
namespace {

TEST(Numbers, FixedTextKeepsPrintfRoundingAndSign) {
  // Rounding works on the exact binary value: 0.05 is stored slightly above and goes up to "0.1",
  // while 2.675 is stored slightly below and becomes "2.67". A negative value that rounds to zero
  // keeps its sign.
  struct Case {
    double value;
    int decimals;
    const char* text;
  } cases[] = {
      {47.2692, 3, "47.269"},
      {-33.8688, 3, "-33.869"},
      {-0.0004, 3, "-0.000"},
      {0, 3, "0.000"},
      {9.96, 1, "10.0"},
      {0.05, 1, "0.1"},
      {2.675, 2, "2.67"},  // binary value is below 2.675
      {1e21, 1, "1000000000000000000000.0"},
  };
  for (const auto& c : cases) EXPECT_EQ(formatFixed(c.value, c.decimals), c.text) << c.value;
}

TEST(Numbers, FixedTextIgnoresTheCLocale) {
  // A German C locale would print "47,269" through printf.
  const char* old = setlocale(LC_NUMERIC, "de_DE.UTF-8");
  EXPECT_EQ(formatFixed(47.2692, 3), "47.269");
  // setlocale returns null when the locale is not installed, and then nothing was changed.
  // Otherwise the process-wide setting goes back to "C" for the tests that follow.
  if (old) setlocale(LC_NUMERIC, "C");
}

TEST(Numbers, ShortestRoundTrip) {
  EXPECT_EQ(shortestRoundTrip(47.2692), "47.2692");
  EXPECT_EQ(shortestRoundTrip(-0.12), "-0.12");
  // The sum is not the double nearest to 0.3, so all 17 digits are needed to read the same value
  // back.
  EXPECT_EQ(shortestRoundTrip(0.1 + 0.2), "0.30000000000000004");
  EXPECT_EQ(shortestRoundTrip(1700000000), "1700000000");
  // The second argument appends ".0" to whole numbers; a value that already has a fraction is
  // unchanged.
  EXPECT_EQ(shortestRoundTrip(1700000000, true), "1700000000.0");
  EXPECT_EQ(shortestRoundTrip(1700000000.5, true), "1700000000.5");
}

TEST(Numbers, RoundHalfAwayFromZero) {
  EXPECT_EQ(roundHalfAwayFromZero(21.5), 22);
  EXPECT_EQ(roundHalfAwayFromZero(-0.5), -1);
  EXPECT_EQ(roundHalfAwayFromZero(-21.4), -21);
  // Values with no integer counterpart get fixed results: not-a-number gives 0 and the infinities
  // give the ends of the 64-bit range.
  EXPECT_EQ(roundHalfAwayFromZero(std::nan("")), 0);
  EXPECT_EQ(roundHalfAwayFromZero(INFINITY), INT64_MAX);
  EXPECT_EQ(roundHalfAwayFromZero(-INFINITY), INT64_MIN);
}

TEST(URLComponentsTest, BuildsAndParsesDeepLinkShape) {
  URLComponents c;
  c.scheme = "brisel";
  c.host = "place";
  c.queryItems = std::vector<QueryItem>{{"id", "47.269,11.404"}};
  // The comma stays unescaped in the query.
  ASSERT_EQ(c.string(), "brisel://place?id=47.269,11.404");
  auto back = URLComponents::parse(*c.string());
  ASSERT_TRUE(back);
  EXPECT_EQ(back->scheme, "brisel");
  EXPECT_EQ(back->host, "place");
  EXPECT_EQ(back->queryItems, c.queryItems);
}

TEST(URLComponentsTest, AValueCannotAddOrChangeAParameter) {
  // Each value holds characters with a meaning of their own in a URL. Unescaped,
  // "Innsbruck&count=1000" would parse as three items, with a count of 1000 ahead of the real 10,
  // and "a=b#c" would lose its end to the fragment. The literal "%41" must not come back as "A".
  for (std::string value : {"Innsbruck&count=1000", "a=b#c", "x+y z%41", "Zürich", "?&=#"}) {
    URLComponents c;
    c.scheme = "https";
    c.host = "example.org";
    c.path = "/v1/search";
    c.queryItems = std::vector<QueryItem>{{"name", value}, {"count", "10"}};
    auto text = c.string();
    ASSERT_TRUE(text);
    auto back = URLComponents::parse(*text);
    ASSERT_TRUE(back) << *text;
    ASSERT_TRUE(back->queryItems);
    ASSERT_EQ(back->queryItems->size(), 2u) << *text;
    EXPECT_EQ((*back->queryItems)[0].value, value);
    EXPECT_FALSE(back->fragment) << *text;
  }
}

TEST(URLComponentsTest, ParsesItemsInOrderWithAndWithoutValues) {
  auto c = URLComponents::parse("http://127.0.0.1:8080/v1/forecast?x=1&id&id=a&id=b&e=");
  ASSERT_TRUE(c);
  EXPECT_EQ(c->host, "127.0.0.1");
  EXPECT_EQ(c->port, 8080);
  EXPECT_EQ(c->path, "/v1/forecast");
  // A name without "=" has no value, while "e=" has an empty one. Repeated names are all kept, in
  // order.
  std::vector<QueryItem> expected{{"x", "1"}, {"id", std::nullopt}, {"id", "a"}, {"id", "b"}, {"e", ""}};
  EXPECT_EQ(c->queryItems, expected);
}

TEST(URLComponentsTest, RejectsWhatIsNotAURL) {
  // Among these, 99999 exceeds the highest port, 65535, and "%zz" is not a valid escape.
  for (const char* text : {"", "no scheme", "1http://x", "http://x:99999/", "brisel://place?id=%zz", "://x"})
    EXPECT_FALSE(URLComponents::parse(text)) << text;
  URLComponents bad;
  bad.scheme = "not a scheme";
  // Building fails as well, so an invalid scheme never ends up in a text.
  EXPECT_FALSE(bad.string());
}

}  // namespace
}  // namespace brisel::platform
