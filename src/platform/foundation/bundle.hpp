// The program's own property list: an XML Info.plist installed beside the
// program (or in the install prefix's bin folder).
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
// Where the install put the property list, for a program run away from it.
// The program says so when it starts: the build's settings are its own, not
// this layer's.
void setInstalledInfoPlistPath(const std::filesystem::path& path);
// Points the bundle at another property list (tests); empty path restores.
void setInfoPlistPath(const std::filesystem::path& path);

}  // namespace brisel::platform::bundle
