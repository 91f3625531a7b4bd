// The place search against a real HTTP server on 127.0.0.1.
#include <gtest/gtest.h>

#include "fixtures.hpp"
#include "service/open_meteo.hpp"
#include "support/local_server.hpp"
#include "support/support.hpp"

namespace brisel {
namespace {

using testing::LocalServer;
using testing::outcomeOf;
using testing::Reply;
using testing::ScopedEnv;

// Three results: the first has the fields the client reads among others it must ignore, the second
// has no region, country or other extras, and the third repeats the id and position of the first.
constexpr const char* kInnsbruck = R"({
  "results": [
    {"id": 2775220, "name": "Innsbruck", "latitude": 47.26266, "longitude": 11.39454, "elevation": 574.0,
     "feature_code": "PPLA", "country_code": "AT", "admin1_id": 2763586, "timezone": "Europe/Vienna",
     "population": 112467, "country_id": 2782113, "country": "Austria", "admin1": "Tyrol"},
    {"id": 1, "name": "Innsbruck", "latitude": -33.5, "longitude": 18.75},
    {"id": 2775220, "name": "Innsbruck", "latitude": 47.26266, "longitude": 11.39454,
     "country": "Austria", "admin1": "Tyrol"}
  ],
  "generationtime_ms": 0.8
})";

class SearchClient : public ::testing::Test {
 protected:
  // Runs a search against the local server and waits for its answer, so the requests recorded
  // there are in the order of the calls.
  std::vector<Place> search(const std::string& query) {
    return OpenMeteo::search(query, server.url("/v1/search"), std::chrono::seconds(5));
  }

  // The language comes from LANGUAGE, LC_ALL, LC_MESSAGES and LANG; each
  // test sets them.
  ScopedEnv language{"LANGUAGE", std::nullopt};
  ScopedEnv lcAll{"LC_ALL", std::nullopt};
  ScopedEnv lcMessages{"LC_MESSAGES", std::nullopt};
  ScopedEnv lcTime{"LC_TIME", std::nullopt};
  ScopedEnv lang{"LANG", "en_US.UTF-8"};
  LocalServer server;
};

TEST_F(SearchClient, MapsEveryResultInTheServicesOrder) {
  server.on("/v1/search", Reply(200, kInnsbruck));
  auto places = search("Innsbruck");

  auto requests = server.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].path, "/v1/search");
  // The whole query is compared as one string, so the order of the parameters is fixed as well as
  // their values.
  EXPECT_EQ(requests[0].query, "name=Innsbruck&count=8&language=en&format=json");
  // Duplicates stay; nothing is sorted, filtered or marked as the current location.
  EXPECT_EQ(places, (std::vector<Place>{
                        {"Innsbruck", "Tyrol", "Austria", 47.26266, 11.39454, false},
                        {"Innsbruck", std::nullopt, std::nullopt, -33.5, 18.75, false},
                        {"Innsbruck", "Tyrol", "Austria", 47.26266, 11.39454, false},
                    }));
}

TEST_F(SearchClient, AsksInTheLanguageOfTheUsersMessages) {
  server.on("/v1/search", Reply(200, "{}"));
  using Env = std::optional<std::string>;
  struct Case {
    // An empty optional leaves the variable unset. LC_ALL goes before LC_MESSAGES, which goes
    // before LANG. Only the language part is sent, so pt_BR.UTF-8 becomes pt and sr@latin becomes
    // sr. In :pt_BR:de the empty first entry is skipped.
    Env language, lcAll, lcMessages, lcTime, lang;
    // C.UTF-8 does not count as the plain C locale: LANGUAGE=de is still followed there and gives
    // de. Without LANGUAGE it falls back to en, as POSIX does.
    const char* expected;
  } cases[] = {
      {{}, {}, {}, {}, "pt_BR.UTF-8", "pt"},
      {{}, "de_DE.UTF-8", "fr_FR.UTF-8", {}, "en_US.UTF-8", "de"},
      {{}, {}, "fr_CA", {}, "en_US.UTF-8", "fr"},
      // The clock's locale does not choose the language.
      {{}, {}, {}, "ja_JP.UTF-8", "it_IT.UTF-8", "it"},
      {{}, {}, "nb_NO.UTF-8", "ja_JP.UTF-8", "en_GB.UTF-8", "nb"},
      // LANGUAGE is a list in order of preference; its first entry wins.
      {"de_AT:fr", {}, {}, {}, "en_US.UTF-8", "de"},
      {":pt_BR:de", "en_US.UTF-8", {}, {}, {}, "pt"},
      {"sr@latin", {}, "en_US.UTF-8", {}, {}, "sr"},
      // ... except under the plain C locale, where gettext ignores it.
      {"de", {}, {}, {}, {}, "en"},
      {"de", "C", {}, {}, "fr_FR.UTF-8", "en"},
      {"de", {}, {}, {}, "C.UTF-8", "de"},
      {{}, {}, {}, {}, "C.UTF-8", "en"},
      {{}, {}, {}, {}, "POSIX", "en"},
      {"", "", "", "", "", "en"},
  };
  for (const auto& c : cases) {
    // These lie on top of the fixture's settings and are undone at the end of each round, so no
    // case sees the variables of the one before.
    ScopedEnv setLanguage("LANGUAGE", c.language);
    ScopedEnv setAll("LC_ALL", c.lcAll);
    ScopedEnv setMessages("LC_MESSAGES", c.lcMessages);
    ScopedEnv setTime("LC_TIME", c.lcTime);
    ScopedEnv setLang("LANG", c.lang);
    search("Innsbruck");
  }
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(requests[i].query, std::string("name=Innsbruck&count=8&language=") + cases[i].expected + "&format=json")
        << "case " << i;
}

TEST_F(SearchClient, TheQueryIsOneValueWhateverItHolds) {
  server.on("/v1/search", Reply(200, "{}"));
  struct Case {
    const char* query;
    // How the query must look on the wire. A percent sign is encoded too, so a typed 1+1%20 is
    // sent as 1%2B1%2520 and decodes to what was typed, not to a space. Characters outside ASCII
    // go as their UTF-8 bytes: ã is C3 A3.
    const char* encoded;
  } cases[] = {
      {"Innsbruck&count=1000", "Innsbruck%26count%3D1000"},
      {"a=b#c", "a%3Db%23c"},
      {"São Paulo", "S%C3%A3o%20Paulo"},
      {"  Wien ", "%20%20Wien%20"},  // not trimmed
      {"1+1%20", "1%2B1%2520"},
      {"", ""},
  };
  for (const auto& c : cases) search(c.query);
  auto requests = server.requests();
  ASSERT_EQ(requests.size(), std::size(cases));
  for (std::size_t i = 0; i < std::size(cases); ++i)
    EXPECT_EQ(requests[i].query, std::string("name=") + cases[i].encoded + "&count=8&language=en&format=json");
}

TEST_F(SearchClient, NoResultsIsAnEmptyListWhateverTheStatus) {
  struct Case {
    // The status plays no part; the body decides. An error object is valid JSON without results,
    // so even 400 and 500 give an empty list, while the plain text sent with 503 in the next test
    // fails to decode.
    int status;
    const char* body;
  } cases[] = {
      {200, "{}"},
      {200, R"({"results": null})"},
      {200, R"({"results": [], "generationtime_ms": 0.3})"},
      {400, R"({"error": true, "reason": "Parameter count must be between 1 and 100."})"},
      {500, R"({"error": true})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    server.on("/v1/search", Reply(c.status, c.body));
    auto outcome = outcomeOf([&] { EXPECT_TRUE(search("Nowhere").empty()); });
    EXPECT_EQ(outcome.kind, "ok") << outcome.message;
  }
}

TEST_F(SearchClient, BodiesThatAreNotTheDocumentedShapeFailToDecode) {
  const std::string valid = kInnsbruck;
  struct Case {
    int status;
    // A result needs a name and both coordinates, with numbers as numbers: "1" is not converted.
    // The country may be missing, but if present it must be text, so 7 is refused. A null in place
    // of the results counts as none, an object does not.
    std::string body;
  } cases[] = {
      {200, "<html>Search</html>"},
      {503, "Service Unavailable"},
      {200, ""},
      {200, valid.substr(0, valid.size() / 2)},
      {200, "[]"},
      {200, R"({"results": {}})"},
      {200, R"({"results": [null]})"},
      {200, R"({"results": [{"latitude": 1, "longitude": 2}]})"},
      {200, R"({"results": [{"name": null, "latitude": 1, "longitude": 2}]})"},
      {200, R"({"results": [{"name": "A", "latitude": "1", "longitude": 2}]})"},
      {200, R"({"results": [{"name": "A", "latitude": 1}]})"},
      {200, R"({"results": [{"name": "A", "latitude": 1, "longitude": 2, "country": 7}]})"},
      // One bad result spoils the whole answer.
      {200, R"({"results": [{"name": "A", "latitude": 1, "longitude": 2}, {"name": "B", "latitude": 1}]})"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.body);
    server.on("/v1/search", Reply(c.status, c.body));
    auto outcome = outcomeOf([&] { search("Innsbruck"); });
    EXPECT_EQ(outcome.kind, "decoding") << outcome.message;
  }
}

TEST_F(SearchClient, TransportFailuresComeBackAsTransportErrors) {
  // Called directly, since the fixture's search() is tied to its own server and a timeout of five
  // seconds.
  auto outcome = outcomeOf([] { OpenMeteo::search("Innsbruck", LocalServer::refusedURL("/v1/search")); });
  EXPECT_EQ(outcome.kind, "transport");
  EXPECT_NE(outcome.message.find("/v1/search?name=Innsbruck"), std::string::npos) << outcome.message;

  // A delay of 30 s against a limit of 200 ms forces the timeout, which is reported with the same
  // kind as a refused connection.
  server.on("/v1/search", Reply(200, "{}").delayed(std::chrono::seconds(30)));
  outcome =
      outcomeOf([&] { OpenMeteo::search("Innsbruck", server.url("/v1/search"), std::chrono::milliseconds(200)); });
  EXPECT_EQ(outcome.kind, "transport");
}

}  // namespace
}  // namespace brisel
