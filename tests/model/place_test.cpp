/*
 * These tests pin down how a Place is identified, labelled, compared and stored as JSON. Tables of
 * cases give the id, coordinate label and subtitle, and later tests take one sample place and
 * change a field at a time. The JSON tests go through toJSON and placeFromJSON both ways, covering
 * optional keys, rejected shapes, the cap on names and coordinates JSON cannot hold.
 */
#include <gtest/gtest.h>

#include <unordered_set>

#include "model/place.hpp"

namespace brisel {
namespace {

Place innsbruck() { return Place{"Innsbruck", "Tyrol", "Austria", 47.2692, 11.4041, false}; }

TEST(PlaceTest, IdAndCoordinateLabel) {
  // The id rounds to three decimals and the label to two, so 47.2692 gives 47.269 and 47.27. The
  // hemisphere letter follows the sign before rounding: -0.0004 is labelled 0.00°S though it
  // rounds to zero, while a plain 0 is N and E. A current location has a fixed id whatever its
  // coordinates.
  struct Case {
    double lat, lon;
    bool current;
    const char* id;
    const char* label;
  } cases[] = {
      {47.2692, 11.4041, false, "47.269,11.404", "47.27°N  11.40°E"},
      {-33.8688, 151.2093, false, "-33.869,151.209", "33.87°S  151.21°E"},
      {0, 0, false, "0.000,0.000", "0.00°N  0.00°E"},
      {-0.0004, -0.12, false, "-0.000,-0.120", "0.00°S  0.12°W"},
      {12.5, 99.1, true, "current", "12.50°N  99.10°E"},
  };
  for (const auto& c : cases) {
    Place p{"P", std::nullopt, std::nullopt, c.lat, c.lon, c.current};
    EXPECT_EQ(p.id(), c.id);
    EXPECT_EQ(p.coordinateLabel(), c.label);
  }
}

TEST(PlaceTest, Subtitle) {
  // A region equal to the name is dropped, so Vienna in Vienna shows just Austria. Empty strings
  // count as absent, and the comma appears only when both parts remain.
  struct Case {
    std::optional<std::string> region, country;
    const char* name;
    const char* subtitle;
  } cases[] = {
      {"Tyrol", "Austria", "Innsbruck", "Tyrol, Austria"},
      {"Vienna", "Austria", "Vienna", "Austria"},
      {std::nullopt, std::nullopt, "X", ""},
      {"", "Austria", "X", "Austria"},
      {"Tyrol", "", "X", "Tyrol"},
      {std::nullopt, "X", "X", ""},
  };
  for (const auto& c : cases) {
    Place p{c.name, c.region, c.country, 0, 0, false};
    EXPECT_EQ(p.subtitle(), c.subtitle) << c.name;
  }
}

TEST(PlaceTest, EqualityComparesFieldsNotIds) {
  Place a = innsbruck();
  Place b = a;
  b.name = "Innsbruck (old town)";
  EXPECT_EQ(a.id(), b.id());
  EXPECT_NE(a, b);
  Place c = a;
  c.latitude = 47.2691;  // same id to three decimals
  EXPECT_EQ(a.id(), c.id());
  EXPECT_NE(a, c);
  Place noRegion = a;
  noRegion.region.reset();
  EXPECT_NE(a, noRegion);
  // Five values go in but the second a is a duplicate, leaving four. Places that share an id must
  // still stay apart here.
  std::unordered_set<Place> set{a, b, c, noRegion, a};
  EXPECT_EQ(set.size(), 4u);
}

TEST(PlaceTest, JSONRoundTripAndOmittedKeys) {
  auto text = toJSON(innsbruck()).dump();
  EXPECT_EQ(
      text,
      R"({"name":"Innsbruck","region":"Tyrol","country":"Austria","latitude":47.2692,"longitude":11.4041,"isCurrentLocation":false})");
  EXPECT_EQ(placeFromJSON(platform::json::parse(text)), innsbruck());

  // Keys may come in any order, unknown ones are ignored and a null region reads as absent.
  // Writing it back omits the missing region and country instead of emitting null.
  auto nullRegion = placeFromJSON(platform::json::parse(
      R"({"isCurrentLocation":true,"longitude":1,"latitude":2,"region":null,"name":"Here","extra":[1]})"));
  EXPECT_FALSE(nullRegion.region);
  EXPECT_EQ(toJSON(nullRegion).dump(), R"({"name":"Here","latitude":2.0,"longitude":1.0,"isCurrentLocation":true})");
}

TEST(PlaceTest, DecodingFailures) {
  // Each text is well-formed JSON, so the refusal concerns its shape. Null is refused for the
  // name, though it is accepted for the region.
  const char* bad[] = {
      R"({"name":"X","latitude":1,"longitude":2})",                              // no flag: no default of false
      R"({"latitude":1,"longitude":2,"isCurrentLocation":false})",               // no name
      R"({"name":"X","latitude":"1","longitude":2,"isCurrentLocation":false})",  // string for a number
      R"({"name":"X","latitude":1,"longitude":2,"isCurrentLocation":0})",        // number for the flag
      R"({"name":"X","region":5,"latitude":1,"longitude":2,"isCurrentLocation":false})",
      R"({"name":null,"latitude":1,"longitude":2,"isCurrentLocation":false})",
      R"(["name"])",
  };
  for (const char* text : bad)
    EXPECT_THROW(placeFromJSON(platform::json::parse(text)), platform::json::DecodingError) << text;
}

// However long a name comes, the stored one and the one read back hold
// maxNameLength characters, whole ones.
TEST(PlaceTest, NamesAreCappedWhereTheyAreSavedAndRead) {
  const std::string ten = "Zürich東京ab";  // ten characters, 16 bytes
  std::string long_;
  // Thirty repeats make 300 characters, and the cap of 200 leaves exactly twenty.
  for (int i = 0; i < 30; ++i) long_ += ten;
  const std::string capped = cappedName(long_);
  std::string expected;
  for (int i = 0; i < 20; ++i) expected += ten;
  EXPECT_EQ(capped, expected);
  EXPECT_EQ(cappedName(ten), ten);

  Place place{long_, long_, "Austria", 1, 2, false};
  auto stored = toJSON(place);
  EXPECT_EQ(stored["name"], expected);
  EXPECT_EQ(stored["region"], expected);
  auto json = platform::json::Value::parse(R"({"latitude":1,"longitude":2,"isCurrentLocation":false})");
  // The long name is set directly on the JSON, bypassing the cap in toJSON, so the reader has to
  // apply its own.
  json["name"] = long_;
  EXPECT_EQ(placeFromJSON(json).name, expected);
}

TEST(PlaceTest, NonFiniteCoordinatesCannotBeEncoded) {
  Place p = innsbruck();
  p.latitude = std::nan("");
  EXPECT_THROW(toJSON(p), EncodingError);
  p.latitude = INFINITY;
  EXPECT_THROW(toJSON(p), EncodingError);
}

}  // namespace
}  // namespace brisel
