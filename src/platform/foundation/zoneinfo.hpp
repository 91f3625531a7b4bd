// The system's time-zone database, read at run time: zone names to compiled
// zone files under /usr/share/zoneinfo (or $TZDIR), and ICU zones that follow
// their rules, so calendars and formatters keep to the installed tzdata.
#pragma once

#include <unicode/timezone.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/foundation/zone_rules.hpp"

namespace brisel::platform::zoneinfo {

// The folder of the compiled zone files: $TZDIR when it is an absolute path,
// as for glibc, else /usr/share/zoneinfo.
std::filesystem::path root();

// A plain zone name such as "Europe/Vienna", "Etc/GMT+5" or "UTC": parts
// separated by "/", each starting with an ASCII capital letter and holding
// only letters, digits and ".-_+". Nothing else (absolute paths, "..",
// "right/…", "zone.tab", "localtime") ever becomes a path.
bool isZoneName(std::string_view name);

// The rules of a zone of the database; none when the name is no zone name or
// its file is missing, unreadable or not a zone file.
std::optional<tz::ZoneRules> rules(std::string_view name);

// The rules in a zone file the user chose by path (/etc/localtime, or $TZ).
std::optional<tz::ZoneRules> rulesAt(const std::filesystem::path& file);

// The zone a link such as /etc/localtime names ("…/zoneinfo/Europe/Vienna"
// gives "Europe/Vienna"); none when it is no link to a zone name.
std::optional<std::string> linkedZoneName(const std::filesystem::path& link);

// An ICU zone with this identifier that follows the rules before, between and
// after the listed transitions; none when ICU cannot hold them.
std::unique_ptr<icu::TimeZone> icuZone(const std::string& identifier, const tz::ZoneRules& rules);

}  // namespace brisel::platform::zoneinfo
