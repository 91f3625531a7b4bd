// A private X server for window tests: Xvfb and a session bus of their own,
// screenshots of a window read from `xwd`, and xdotool's input.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/image.hpp"
#include "support/running_program.hpp"
#include "support/support.hpp"

namespace brisel::testing {

class Screen {
 public:
  // Starts Xvfb (a free display number) and a session bus; throws when
  // either cannot start.
  Screen();

  // DISPLAY and DBUS_SESSION_BUS_ADDRESS for programs on this screen.
  const std::string& display() const { return display_; }
  const std::string& bus() const { return bus_; }

  // Runs xdotool (or xwd) against this display; its standard output.
  std::string xdotool(const std::vector<std::string>& args) const;
  // The X window whose title is `title` exactly, waiting up to `timeout`;
  // empty when none shows.
  std::string findWindow(const std::string& title, std::chrono::milliseconds timeout) const;
  // The window's pixels as it shows now (an empty image when it is unmapped).
  gfx::Image capture(const std::string& window) const;

 private:
  std::unique_ptr<RunningProgram> xvfb_;
  std::unique_ptr<RunningProgram> dbus_;
  std::string display_;
  std::string bus_;
};

// Decodes an X window dump (the format `xwd` writes) of 24 or 32 bits per
// pixel into an opaque image; an empty image for anything else.
gfx::Image decodeXWD(const std::string& bytes);

}  // namespace brisel::testing
