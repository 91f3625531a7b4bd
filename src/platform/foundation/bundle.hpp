// The program's own property list: an XML Info.plist beside the program in
// the build tree, or under the install prefix's share/brisel folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace brisel::platform::bundle {

// The text value of `key` in the main bundle's Info.plist, read anew on each
// call; none when the file, the key or a text value is missing.
std::optional<std::string> infoString(const std::string& key);

// The property list in use: beside the running executable, else the
// installed one (empty when the program named none).
std::filesystem::path infoPlistPath();
// Where the install put the property list, relative to the running
// executable's folder (an absolute path is taken as it is). The program says
// so when it starts: the build's settings are its own, not this layer's.
void setInstalledInfoPlistPath(const std::filesystem::path& path);
// Points the bundle at another property list (tests); empty path restores.
void setInfoPlistPath(const std::filesystem::path& path);

}  // namespace brisel::platform::bundle
