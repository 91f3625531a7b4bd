// The controls sheet: every app control in every state, on the light and the
// dark appearance, drawn by our toolkit into one labelled PNG with the
// laid-out tree of every cell beside it (FILE.tree.json).
#pragma once

#include <filesystem>

namespace brisel::app {

// Throws std::runtime_error when a file cannot be written.
void writeControlsSheet(const std::filesystem::path& png);

}  // namespace brisel::app
