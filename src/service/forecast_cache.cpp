/*
 * Keeps forecasts on disk, one JSON file per endpoint and query, in a folder that also holds a
 * lock file and a file with a time to wait until. store writes an entry and then prunes the
 * folder; lookup finds the file again by hashing the same strings, then checks the stored query
 * and the age before it decodes the forecast. Neither of them takes the lock: a caller gets it
 * from lock and keeps the returned object for as long as it needs it.
 */
#include "service/forecast_cache.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "platform/foundation/files.hpp"
#include "platform/foundation/numbers.hpp"
#include "service/forecast_dto.hpp"
#include "service/open_meteo.hpp"

namespace brisel::OpenMeteo {

namespace json = platform::json;
namespace fs = std::filesystem;

namespace {

// Neither this name nor the lock file's has the .json extension, so prune leaves both alone.
constexpr const char* kBusyFile = "busy-until";
constexpr const char* kLockFile = ".lock";
constexpr const char* kSuffix = ".json";

// FNV-1a: a stable name for an entry, the same in every build and program.
std::uint64_t fnv1a(std::string_view text) {
  std::uint64_t hash = 14695981039346656037ull;
  // Read as unsigned char, so bytes above 127 hash alike whether plain char is signed or not. The
  // product wraps modulo 2^64, as the hash requires.
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 1099511628211ull;
  }
  return hash;
}

}  // namespace

std::optional<CacheEntry> decodeCacheEntry(std::string_view text) {
  try {
    json::Value root = json::parse(text);
    if (!root.is_object()) return std::nullopt;
    CacheEntry entry;
    // A missing key is read as null, so it is refused in the same way as a value of the wrong
    // type.
    entry.request = json::decode<std::string>(root.value("request", json::Value()), "request");
    double at = json::decode<double>(root.value("fetchedAt", json::Value()), "fetchedAt");
    // With a NaN time both age tests in lookup would be false and the entry would never expire.
    if (!std::isfinite(at)) return std::nullopt;
    entry.fetchedAt = Date::since1970(at);
    auto forecast = root.find("forecast");
    if (forecast == root.end() || !forecast->is_object()) return std::nullopt;
    // An entry is only as good as the forecast it gives back.
    ForecastDTO::fromJSON(*forecast);
    entry.forecast = *forecast;
    return entry;
  } catch (const json::DecodingError&) {
    return std::nullopt;
  }
}

std::string encodeCacheEntry(const CacheEntry& entry) {
  json::OrderedValue out = {
      {"request", entry.request}, {"fetchedAt", entry.fetchedAt.timeIntervalSince1970}, {"forecast", entry.forecast}};
  // Bytes that are not valid UTF-8 are written as the replacement character; by default dump would
  // throw on them.
  return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
}

std::optional<fs::path> ForecastCache::defaultFolder() {
  const char* xdg = std::getenv("XDG_CACHE_HOME");
  if (xdg && xdg[0] == '/') return fs::path(xdg) / "brisel" / "forecasts";
  const char* home = std::getenv("HOME");
  if (!home || !*home) return std::nullopt;
  return fs::path(home) / ".cache" / "brisel" / "forecasts";
}

std::string ForecastCache::request(const Place& place) {
  // This text is both hashed into the file name and compared in lookup, so a change to the number
  // format or the parameters turns existing entries into misses.
  return "latitude=" + platform::shortestRoundTrip(place.latitude, true) +
         "&longitude=" + platform::shortestRoundTrip(place.longitude, true) + "&" + forecastParameters();
}

fs::path ForecastCache::fileFor(const std::string& endpoint, const std::string& request) const {
  char name[32];
  // The line break keeps the endpoint and the query apart in the hashed text. The name is always
  // sixteen digits, padded with zeros.
  std::snprintf(name, sizeof name, "%016llx", static_cast<unsigned long long>(fnv1a(endpoint + "\n" + request)));
  return folder_ / (std::string(name) + kSuffix);
}

std::optional<ForecastCache::Hit> ForecastCache::lookup(const std::string& endpoint, const Place& place,
                                                        Date now) const {
  const std::string query = request(place);
  auto text = platform::files::readFile(fileFor(endpoint, query));
  if (!text) return std::nullopt;
  auto entry = decodeCacheEntry(*text);
  // A broken entry, or another place's under the same name, is a miss.
  if (!entry || entry->request != query) return std::nullopt;
  double age = now - entry->fetchedAt;
  // An age of 43199 seconds is still a hit, 43200 is not. A fetch time up to 900 seconds ahead of
  // now is accepted, which allows for a clock that was set back. Whether a hit is fresh enough to
  // skip a fetch is left to the caller.
  if (age >= keptFor || age < -freshFor) return std::nullopt;
  try {
    Forecast forecast = ForecastDTO::fromJSON(entry->forecast).domain();
    // The stored time replaces the one set during conversion, otherwise an old forecast would look
    // newly fetched.
    forecast.fetchedAt = entry->fetchedAt;
    return Hit{std::move(forecast), entry->fetchedAt};
  } catch (const json::DecodingError&) {
    return std::nullopt;
  }
}

bool ForecastCache::store(const std::string& endpoint, const Place& place, const json::Value& forecast,
                          Date fetchedAt) {
  if (!platform::files::createDirectories(folder_)) return false;
  const std::string query = request(place);
  if (!platform::files::writeFileAtomically(fileFor(endpoint, query),
                                            encodeCacheEntry(CacheEntry{query, fetchedAt, forecast})))
    return false;
  // Runs after the write, so the new entry counts towards the budget. The entry is reported as
  // stored whatever pruning manages to remove.
  prune();
  return true;
}

void ForecastCache::prune() const {
  struct File {
    fs::path path;
    std::uintmax_t size;
    fs::file_time_type written;
  };
  std::vector<File> entries;
  std::error_code error;
  for (fs::directory_iterator it(folder_, error), end; !error && it != end; it.increment(error)) {
    const auto& path = it->path();
    if (path.extension() != kSuffix || path.filename().string().front() == '.') continue;
    std::error_code e;
    auto size = fs::file_size(path, e);
    auto written = fs::last_write_time(path, e);
    if (!e) entries.push_back({path, size, written});
  }
  // Newest first; everything past the budget, or written longer ago than an
  // entry is kept, goes.
  std::sort(entries.begin(), entries.end(), [](const File& a, const File& b) { return a.written > b.written; });
  // The files' write times stand in for the stored fetch times, so no entry has to be opened.
  const auto oldest = fs::file_time_type::clock::now() - std::chrono::seconds(static_cast<long long>(keptFor));
  std::uintmax_t total = 0;
  for (const auto& file : entries) {
    // Removed files stay in the total, so once the budget is passed every older file goes too.
    // With sizes of 3 MiB, 2 MiB and 1 KiB, newest first, the last two are removed although the
    // smallest would still fit.
    total += file.size;
    if (total > maxTotalBytes || file.written < oldest) fs::remove(file.path, error);
  }
}

std::optional<Date> ForecastCache::busyUntil() const {
  auto text = platform::files::readFile(folder_ / kBusyFile);
  if (!text) return std::nullopt;
  char* end = nullptr;
  double at = std::strtod(text->c_str(), &end);
  // Text that does not start with a number leaves end at the beginning; a trailing line break does
  // no harm.
  if (end == text->c_str() || !std::isfinite(at)) return std::nullopt;
  return Date::since1970(at);
}

void ForecastCache::setBusyUntil(std::optional<Date> until) {
  std::error_code error;
  if (!until) {
    fs::remove(folder_ / kBusyFile, error);
    return;
  }
  if (!platform::files::createDirectories(folder_)) return;
  char text[64];
  std::snprintf(text, sizeof text, "%.3f\n", until->timeIntervalSince1970);
  platform::files::writeFileAtomically(folder_ / kBusyFile, text);
}

// Only the lock is given up; the file stays. If it were deleted, one program could lock the old
// file and another a new one of the same name, both at once.
ForecastCache::Lock::~Lock() {
  ::flock(fd_, LOCK_UN);
  ::close(fd_);
}

std::unique_ptr<ForecastCache::Lock> ForecastCache::lock(std::chrono::steady_clock::time_point deadline) const {
  if (!platform::files::createDirectories(folder_)) return nullptr;
  // O_CLOEXEC keeps the descriptor out of programs started meanwhile, which would otherwise keep
  // the lock alive after this one closed it.
  int fd = ::open((folder_ / kLockFile).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) return nullptr;
  // Polled rather than waited for, so the wait ends with the timeline's
  // time limit even when another program holds the lock for longer.
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    // Only a lock held elsewhere or an interrupting signal is worth another try; other errors end
    // the wait at once. The deadline is tested after an attempt, so even one already past gets a
    // single try.
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
      ::close(fd);
      return nullptr;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // The descriptor now belongs to the Lock, whose destructor releases and closes it.
  return std::make_unique<Lock>(fd);
}

}  // namespace brisel::OpenMeteo
