// End-to-end: the gallery in each language whose catalogue the build made.
// Messages follow LANGUAGE over a C.UTF-8 base, times and weekdays LC_TIME.
#include <algorithm>
#include <cctype>
#include <set>

#include "end_to_end.hpp"
#include "model/entry.hpp"

namespace brisel::e2e {
namespace {

// The languages whose catalogues cover every text; any other catalogue is
// a start, whose missing entries show in English.
const std::set<std::string> kComplete = {"de", "es", "fr"};

// Walks depth first, a node before its children, and appends to `out` without clearing it. The
// order depends only on the tree's shape, so the lists of two languages can be compared index by
// index.
void texts(const Value& node, std::vector<std::string>& out) {
  if (node.value("type", std::string()) == "text") out.push_back(node["text"].get<std::string>());
  if (node.contains("children"))
    for (const auto& child : node["children"]) texts(child, out);
}

// Tells words from bare figures: "-9°" has no letter and may read the same in every language. The
// unsigned char matters, as isalpha is undefined for the negative values that UTF-8 bytes can take
// as plain char.
bool hasLetter(const std::string& text) {
  for (unsigned char c : text)
    if (std::isalpha(c)) return true;
  return false;
}

const std::map<std::string, std::string> kGerman = {{"LANG", "C.UTF-8"}, {"LANGUAGE", "de"}, {"LC_TIME", "de"}};

// Splits at each newline and keeps empty lines. "a\nb" gives "a" and "b", and "a\n" gives "a" and
// an empty last line. The result has at least one element, even for empty text.
std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    out.push_back(text.substr(start, end - start));
  out.push_back(text.substr(start));
  return out;
}

// Runs the programs under a chosen language and collects the gallery's texts in a form that two
// languages can be compared in.
class Languages : public EndToEnd {
 protected:
  ProgramRun run(const Args& args, const std::map<std::string, std::string>& language) {
    return runAs(BRISEL_E2E_BINARY, args, language);
  }
  ProgramRun runAs(const std::string& program, const Args& args, const std::map<std::string, std::string>& language) {
    // The language is laid over a fresh copy of the environment, so runs in different languages
    // within one test do not affect each other.
    auto env = environment();
    for (const auto& [k, v] : language) env[k] = v;
    auto result = testing::runProcess(program, args, env, testing::Output::merged);
    return {result.status, result.out};
  }
  // The gallery's trees, by file under the output folder, each as its text nodes in order.
  std::map<std::string, std::vector<std::string>> gallery(const std::string& name,
                                                          const std::map<std::string, std::string>& language) {
    // A folder for each name keeps the trees of one language out of the listing of another.
    const auto folder = out() / name;
    const auto made = run({"gallery", "--out", folder.string(), "--now", "2026-12-16T10:20:00Z"}, language);
    // EXPECT and not ASSERT, because ASSERT returns without a value and cannot be used in a
    // function that returns one.
    EXPECT_EQ(made.status, 0) << made.output;
    std::map<std::string, std::vector<std::string>> trees;
    for (const auto& file : std::filesystem::recursive_directory_iterator(folder)) {
      const std::string path = file.path().string();
      // ".tree.json" has 10 characters. The length is tested first, since size() - 10 would wrap
      // around for a shorter path.
      if (path.size() < 10 || path.compare(path.size() - 10, 10, ".tree.json") != 0) continue;
      // The path relative to the folder is the key, so the same tree has the same key in every
      // language. A tree without text nodes still gets an entry, with an empty list.
      texts(platform::json::parse(testing::readText(file.path()))["root"],
            trees[std::filesystem::relative(file.path(), folder).string()]);
    }
    return trees;
  }
};

TEST_F(Languages, EveryShippedLanguageLeavesNoTextInEnglish) {
  // The gallery has to work without the forecast service, so the server is taken away first.
  server_.reset();
  const auto english = gallery("en", {});
  // With no English trees the loops below would compare nothing and pass.
  ASSERT_FALSE(english.empty());
  // Texts that may rightly read the same in every language: the program's name and the names of
  // the sample's places.
  std::set<std::string> allowed = {"BRISEL", "Brisel"};
  for (const auto& city : BriselEntry::sample(true).cities) allowed.insert(city.place.name);

  std::vector<std::string> languages;
  // The list comes from the folders the build made, so a new catalogue is tested without a change
  // here.
  for (const auto& folder : std::filesystem::directory_iterator(BRISEL_BUILD_DIR "/share/locale"))
    languages.push_back(folder.path().filename().string());
  // A complete language whose catalogue was not built would simply be absent from the loop below,
  // so its presence is checked on its own.
  for (const auto& c : kComplete) EXPECT_NE(std::find(languages.begin(), languages.end(), c), languages.end()) << c;

  for (const auto& lang : languages) {
    SCOPED_TRACE(lang);
    const auto trees = gallery(lang, {{"LANG", "C.UTF-8"}, {"LANGUAGE", lang}, {"LC_TIME", lang}});
    ASSERT_EQ(trees.size(), english.size());
    int translated = 0;
    for (const auto& [file, englishTexts] : english) {
      const auto& shown = trees.at(file);
      // The texts are paired by index, which only makes sense when both trees have the same number
      // of them.
      ASSERT_EQ(shown.size(), englishTexts.size()) << file;
      for (std::size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] != englishTexts[i]) ++translated;
        // Only a complete language has to change every text, and even there figures without
        // letters and the allowed names are passed over.
        if (kComplete.count(lang) && hasLetter(shown[i]) && !allowed.count(shown[i])) {
          EXPECT_NE(shown[i], englishTexts[i]) << file << ": left in English";
        }
      }
    }
    // This is all that is asked of a partial catalogue: at least one text that differs from the
    // English.
    EXPECT_GT(translated, 0) << "nothing translated";
  }
}

TEST_F(Languages, ALanguageWithoutACatalogueShowsTheEnglishTexts) {
  server_.reset();
  // Compares the file names and all texts at once, so a missing tree fails as surely as a changed
  // word.
  EXPECT_EQ(gallery("xx", {{"LANG", "C.UTF-8"}, {"LANGUAGE", "xx"}}), gallery("en", {}));
}

TEST_F(Languages, TheBarsTooltipReadsInTheLanguage) {
  serveForecasts();
  writeSnapshot(places(1), std::nullopt);
  const Args args{"bar", "--once", "--now=2026-12-16T10:20:00Z"};
  // Both runs share the clock and the saved place, so the two tooltips can differ only through the
  // language.
  const auto english = run(args, {}), german = run(args, kGerman);
  ASSERT_EQ(english.status, 0) << english.output;
  ASSERT_EQ(german.status, 0) << german.output;
  const auto englishTip = lines(platform::json::parse(english.output)["tooltip"].get<std::string>());
  const auto germanTip = lines(platform::json::parse(german.output)["tooltip"].get<std::string>());
  ASSERT_EQ(germanTip.size(), englishTip.size());
  // The first line is the place's name, the same in both languages, which is why the loop below
  // starts at 1.
  EXPECT_EQ(germanTip[0], "P1");
  EXPECT_EQ(germanTip[1], "Teilweise bewölkt");
  for (std::size_t i = 1; i < germanTip.size(); ++i) {
    if (hasLetter(englishTip[i])) {
      EXPECT_NE(germanTip[i], englishTip[i]) << "left in English";
    }
  }
  // Looks for the line with the day's high and low under their German letters; one such as "H 3°
  // T -5°" would match. Finding "H " backwards from position 0 tests that the line starts with it.
  EXPECT_NE(std::find_if(germanTip.begin(), germanTip.end(),
                         [](const std::string& l) { return l.rfind("H ", 0) == 0 && l.find("°  T ") != l.npos; }),
            germanTip.end());
}

TEST_F(Languages, HelpReadsInTheLanguage) {
  server_.reset();
  const auto help = run({"--help"}, kGerman);
  EXPECT_EQ(help.status, 0) << help.output;
  // Two separate phrases are looked for, so a single translated line is not enough.
  EXPECT_NE(help.output.find("Die Vorschau jedes Widgets"), std::string::npos) << help.output;
  EXPECT_NE(help.output.find("Brisel-Wetterwidgets"), std::string::npos) << help.output;
}

struct Complaint {
  const char* name;
  const char* program;
  // The word OUT stands for the output folder, whose path is known only once the test runs; the
  // test body puts it in.
  Args args;
  const char* snapshot;  // the saved places' file as written, or else P1 and P2
  bool serviceDown;      // otherwise every forecast request is answered with 500
  // In the rows below this is 0 when a render goes through without a forecast, 1 when a command
  // cannot be carried out and 2 when the command line itself is wrong.
  int status;
  std::vector<std::string> said;  // parts of the output, each as it must read
};

// GoogleTest finds this by the argument's type and names the row in its messages instead of
// dumping its bytes.
void PrintTo(const Complaint& c, std::ostream* out) { *out << c.name; }

class GermanComplaints : public Languages, public ::testing::WithParamInterface<Complaint> {};

TEST_P(GermanComplaints, ReadInGerman) {
  const Complaint& c = GetParam();
  // Two different failures: without a server no connection can be made, while a running one
  // answers with an error status. Each has its own wording.
  if (c.serviceDown)
    server_.reset();
  else
    server_->on("/v1/forecast", Reply{500, "{}"});
  // Written as raw text, since a row may need a file that is not valid JSON.
  if (c.snapshot)
    writeSnapshot(std::string(c.snapshot));
  else
    writeSnapshot(places(2), std::nullopt);
  // The row is const and shared, so OUT is replaced in a copy.
  Args args = c.args;
  for (auto& arg : args)
    if (arg == "OUT") arg = out().string();
  const auto german = runAs(c.program, args, kGerman);
  EXPECT_EQ(german.status, c.status) << german.output;
  // The parts are searched for one by one because what lies between them, such as a parser's
  // message, is not fixed.
  for (const auto& part : c.said)
    EXPECT_NE(german.output.find(part), std::string::npos) << part << "\n" << german.output;
}

// Shared by ServerError and ServiceUnreachable, which differ only in whether a server is there to
// answer.
const Args kRenderNow{"render",   "--out", "OUT",      "--now", "2026-12-16T10:20:00Z",
                      "--widget", "now",   "--family", "small"};

// Each row's name becomes part of the test's name, so it must be unique and made of letters and
// digits. Rows without a snapshot start from P1 and P2, which is why position 3 lies past the end
// of a list of 2.
INSTANTIATE_TEST_SUITE_P(
    Programs, GermanComplaints,
    ::testing::Values(
        Complaint{"UnknownPlace",
                  BRISEL_APP_E2E_BINARY,
                  {"places", "select", "Nirgendwo"},
                  nullptr,
                  false,
                  1,
                  {"brisel-app: kein gespeicherter Ort hat die ID oder den Namen \"Nirgendwo\"\n"}},
        Complaint{"PositionPastTheEnd",
                  BRISEL_APP_E2E_BINARY,
                  {"places", "move", "P1", "--to", "3"},
                  nullptr,
                  false,
                  1,
                  {"brisel-app: Position 3 liegt außerhalb der Liste mit 2 Orten\n"}},
        Complaint{"BrokenSnapshot",
                  BRISEL_APP_E2E_BINARY,
                  {"places"},
                  "{\"places\": [",
                  false,
                  1,
                  {"shared.json ist kein gültiger Schnappschuss (",
                   "); 'brisel-app places reset' legt ihn beiseite und beginnt mit einer leeren Liste\n"}},
        Complaint{
            "LatitudeOutOfRange",
            BRISEL_APP_E2E_BINARY,
            {"places", "add", "--lat", "91", "--lon", "2", "--name", "A"},
            nullptr,
            false,
            2,
            {"muss eine Gradzahl von -90 bis 90 sein, nicht 91\nMit --help aufrufen für weitere Informationen.\n"}},
        Complaint{"MistypedCommand",
                  BRISEL_APP_E2E_BINARY,
                  {"plces"},
                  nullptr,
                  false,
                  2,
                  {"brisel-app: unbekannter Befehl \"plces\"; meinten Sie \"places\"?\n"
                   "Mit --help aufrufen für weitere Informationen.\n"}},
        Complaint{"ServerError",
                  BRISEL_E2E_BINARY,
                  kRenderNow,
                  nullptr,
                  false,
                  0,
                  {"brisel: keine Vorhersage für P1: der Dienst antwortete mit Status 500; kein Ersatz vorhanden\n"}},
        Complaint{"ServiceUnreachable",
                  BRISEL_E2E_BINARY,
                  kRenderNow,
                  nullptr,
                  true,
                  0,
                  {"brisel: keine Vorhersage für P1: keine Verbindung zum Server möglich; kein Ersatz vorhanden\n"}},
        Complaint{"SkyScale",
                  BRISEL_E2E_BINARY,
                  {"sky", "--kind", "clear", "--out", "OUT", "--scale", "0"},
                  nullptr,
                  false,
                  2,
                  {"brisel sky: --scale muss eine Zahl über 0 und höchstens 8 sein\n"}}),
    [](const auto& info) { return std::string(info.param.name); });

// The catalogues are found beside the installed program, wherever the
// prefix is and after it has moved.
TEST_F(Languages, AnInstallUnderAnyPrefixFindsItsCatalogues) {
  server_.reset();
  const auto prefix = dir_.path() / "prefix", moved = dir_.path() / "moved";
  auto install = testing::runProcess(BRISEL_CMAKE_COMMAND, {"--install", BRISEL_BUILD_DIR, "--prefix", prefix.string()},
                                     {}, testing::Output::merged);
  ASSERT_EQ(install.status, 0) << install.out;
  EXPECT_TRUE(std::filesystem::exists(prefix / "share" / "locale" / "fr" / "LC_MESSAGES" / "brisel.mo"));
  // After the move the path given to the install no longer exists, so a catalogue folder fixed at
  // that time would not be found. Both paths lie in the same temporary folder, so a rename is
  // enough.
  std::filesystem::rename(prefix, moved);
  auto help = testing::runProcess((moved / "bin" / "brisel").string(), {"--help"},
                                  {{"LANG", "C.UTF-8"}, {"LC_ALL", ""}, {"LANGUAGE", "fr"}}, testing::Output::merged);
  EXPECT_EQ(help.status, 0) << help.out;
  // The French title can only come from the catalogue; without it the help would read in English.
  EXPECT_NE(help.out.find("Widgets météo Brisel"), std::string::npos) << help.out;
}

}  // namespace
}  // namespace brisel::e2e
