// The forecast cache every Brisel program shares, one file per place under
// $XDG_CACHE_HOME/brisel/forecasts/: a place whose forecast was fetched less
// than 15 minutes ago by any program is not fetched again, and one fetched
// less than 12 hours ago stands in, marked as earlier, when a fetch fails.
//
// An entry is named by a hash of the endpoint and the request's query for
// that place (coordinates and parameters, never the API key, which is not
// part of either) and holds that query, the fetch time and the service's
// answer for the place. Entries are replaced atomically; a broken one reads
// as missing and the next fetch replaces it.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "model/forecast.hpp"
#include "model/place.hpp"
#include "platform/foundation/date.hpp"
#include "platform/foundation/json.hpp"

namespace brisel::OpenMeteo {

// One entry as stored.
struct CacheEntry {
  std::string request;  // the place's query, as sent
  Date fetchedAt;
  platform::json::Value forecast;  // the service's object for the place
};

// The entry in `text`, or none when it is not one (not JSON, a key missing or
// of the wrong type, a forecast that does not decode).
std::optional<CacheEntry> decodeCacheEntry(std::string_view text);
std::string encodeCacheEntry(const CacheEntry& entry);

class ForecastCache {
 public:
  // Reused without asking the service.
  static constexpr double freshFor = 15 * 60;
  // Shown, marked as earlier, when a fetch fails; dropped after that.
  static constexpr double keptFor = 12 * 3600;
  // All entries together; the oldest go first beyond it.
  static constexpr std::uintmax_t maxTotalBytes = 4u << 20;

  explicit ForecastCache(std::filesystem::path folder) : folder_(std::move(folder)) {}
  // $XDG_CACHE_HOME/brisel/forecasts (an absolute XDG_CACHE_HOME only), else
  // ~/.cache/brisel/forecasts; none without a home folder.
  static std::optional<std::filesystem::path> defaultFolder();

  const std::filesystem::path& folder() const { return folder_; }

  // The query that names a place's entry: latitude, longitude and the
  // request's other parameters.
  static std::string request(const Place& place);
  // The entry's file for `request` at `endpoint`.
  std::filesystem::path fileFor(const std::string& endpoint, const std::string& request) const;

  struct Hit {
    Forecast forecast;  // with fetchedAt as stored
    Date fetchedAt;
  };
  // The place's forecast when an entry younger than keptFor at `now` exists
  // and reads back.
  std::optional<Hit> lookup(const std::string& endpoint, const Place& place, Date now) const;
  // Stores the service's object for the place; false when it cannot be
  // written (the cache is then only not used). Drops the oldest entries
  // beyond maxTotalBytes and those past keptFor.
  bool store(const std::string& endpoint, const Place& place, const platform::json::Value& forecast, Date fetchedAt);

  // Until when the service asked every program to wait, as the last program
  // that was refused recorded it.
  std::optional<Date> busyUntil() const;
  void setBusyUntil(std::optional<Date> until);

  // Held while a program fetches, so that programs started together fetch
  // one after the other, and the later ones find the earlier's answers.
  class Lock {
   public:
    explicit Lock(int fd) : fd_(fd) {}
    ~Lock();
    Lock(const Lock&) = delete;
    Lock& operator=(const Lock&) = delete;

   private:
    int fd_;
  };
  // The lock, waiting for it at most until `deadline` (steady clock); none
  // when it cannot be had by then or the folder is unusable.
  std::unique_ptr<Lock> lock(std::chrono::steady_clock::time_point deadline) const;

 private:
  void prune() const;
  std::filesystem::path folder_;
};

}  // namespace brisel::OpenMeteo
