#include "platform/foundation/bundle.hpp"

#include <pugixml.hpp>

#include <mutex>
#include <system_error>

#include "platform/foundation/files.hpp"

namespace brisel::platform::bundle {
namespace {
std::mutex gMutex;
std::filesystem::path gOverride;
std::filesystem::path gInstalled;
}  // namespace

void setInfoPlistPath(const std::filesystem::path& path) {
  std::lock_guard lock(gMutex);
  gOverride = path;
}

void setInstalledInfoPlistPath(const std::filesystem::path& path) {
  std::lock_guard lock(gMutex);
  gInstalled = path;
}

std::filesystem::path infoPlistPath() {
  std::filesystem::path installed;
  {
    std::lock_guard lock(gMutex);
    if (!gOverride.empty()) return gOverride;
    installed = gInstalled;
  }
  auto exe = files::runningExecutable();
  if (!exe) return installed.is_absolute() ? installed : std::filesystem::path();
  // The build tree keeps the list beside the programs; an install keeps it
  // under its own prefix, found from wherever the program is, so that a
  // copy installed elsewhere never reads another install's settings.
  auto folder = exe->parent_path();
  std::error_code ec;
  auto beside = folder / "Info.plist";
  if (std::filesystem::exists(beside, ec)) return beside;
  if (installed.empty()) return {};
  return (folder / installed).lexically_normal();
}

std::optional<std::string> infoString(const std::string& key) {
  pugi::xml_document doc;
  if (!doc.load_file(infoPlistPath().c_str())) return std::nullopt;
  pugi::xml_node dict = doc.child("plist").child("dict");
  for (pugi::xml_node node = dict.first_child(); node; node = node.next_sibling()) {
    if (std::string_view(node.name()) != "key" || key != node.child_value()) continue;
    pugi::xml_node value = node.next_sibling();
    while (value && value.type() != pugi::node_element) value = value.next_sibling();
    if (!value || std::string_view(value.name()) != "string") return std::nullopt;
    return std::string(value.child_value());
  }
  return std::nullopt;
}

}  // namespace brisel::platform::bundle
