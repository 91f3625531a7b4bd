/*
 * Runs a virtual X server and a session bus for window tests, drives them with command line tools
 * and turns window dumps into images. The constructor starts both programs and waits for the line
 * each prints, which yields the display name and the bus address. Every later call goes through
 * `xdotool`, which bounds the tool's running time and points it at this display. A window id from
 * `findWindow` is what `capture` takes, and its dump is decoded by `decodeXWD`.
 */
#include "window/screen.hpp"

#include <cstdint>
#include <cstdlib>
#include <stdexcept>

#include <unistd.h>

#include "support/process.hpp"

namespace brisel::testing {

namespace {

// Variables that are unset are left out. The host's DISPLAY and session bus address are not in the
// list.
std::vector<std::string> hostEnvironment() {
  std::vector<std::string> env;
  for (const char* name : {"PATH", "HOME", "TMPDIR"})
    if (const char* value = std::getenv(name)) env.push_back(std::string(name) + "=" + value);
  return env;
}

}  // namespace

Screen::Screen() {
  // Without xwd every screenshot is empty and each test would wait out its
  // timeouts before failing on what it could not see.
  if (access("/usr/bin/xwd", X_OK) != 0) throw std::runtime_error("/usr/bin/xwd is missing (Debian package x11-apps)");
  // With `-displayfd 1` Xvfb picks a free display number and writes it to standard output once it
  // is ready, so reading "99" gives ":99".
  xvfb_ = std::make_unique<RunningProgram>(
      std::vector<std::string>{"/usr/bin/Xvfb", "-displayfd", "1", "-screen", "0", "1280x960x24", "-nolisten", "tcp"},
      hostEnvironment());
  auto number = xvfb_->readLine(std::chrono::seconds(20));
  if (!number) throw std::runtime_error("Xvfb did not start");
  display_ = ":" + *number;
  // `--nofork` keeps the daemon in the process started here, so `dbus_` holds the daemon itself.
  dbus_ = std::make_unique<RunningProgram>(
      std::vector<std::string>{"/usr/bin/dbus-daemon", "--session", "--nofork", "--print-address=1"},
      hostEnvironment());
  auto address = dbus_->readLine(std::chrono::seconds(20));
  if (!address) throw std::runtime_error("dbus-daemon did not start");
  bus_ = *address;
}

std::string Screen::xdotool(const std::vector<std::string>& args) const {
  // A tool that waits for the server must not hang the test.
  std::vector<std::string> bounded{"10"};
  bounded.insert(bounded.end(), args.begin(), args.end());
  // `args` begins with the program's path, since `timeout` takes the limit first and then the
  // command. The exit status is not passed on: callers see just the output, empty if the tool
  // printed nothing.
  return runProcess("/usr/bin/timeout", bounded, {{"DISPLAY", display_}}).out;
}

std::string Screen::findWindow(const std::string& title, std::chrono::milliseconds timeout) const {
  std::string id;
  waitFor(
      [&] {
        // `--name` takes a regular expression; the anchors keep "Brisel" from matching "Brisel
        // Settings".
        id = xdotool({"/usr/bin/xdotool", "search", "--onlyvisible", "--name", "^" + title + "$"});
        // Keeps the first id when several windows match, and drops the newline so that the id can
        // serve as an argument.
        if (auto end = id.find('\n'); end != std::string::npos) id = id.substr(0, end);
        return !id.empty();
      },
      timeout);
  return id;
}

gfx::Image Screen::capture(const std::string& window) const {
  return decodeXWD(xdotool({"/usr/bin/xwd", "-silent", "-id", window}));
}

gfx::Image decodeXWD(const std::string& bytes) {
  // The header is 25 big-endian 32-bit fields, then the window's name.
  auto field = [&](std::size_t i) {
    const auto* p = reinterpret_cast<const unsigned char*>(bytes.data()) + 4 * i;
    return std::uint32_t(p[0]) << 24 | std::uint32_t(p[1]) << 16 | std::uint32_t(p[2]) << 8 | p[3];
  };
  // 25 fields of 4 bytes make 100. This must come before the first call of `field`, which does not
  // check the length itself.
  if (bytes.size() < 100) return {};
  const std::uint32_t headerSize = field(0), format = field(2), width = field(4), height = field(5),
                      byteOrder = field(7), bitsPerPixel = field(11), bytesPerLine = field(12), redMask = field(14),
                      greenMask = field(15), blueMask = field(16), colors = field(19);
  // The pixels follow the header and a colour map of 12 bytes an entry: a header of 104 bytes and
  // 256 colours put them at 104 + 3072 = 3176.
  const std::size_t start = std::size_t(headerSize) + std::size_t(colors) * 12;
  // Format 2 is X's ZPixmap, where each pixel's bits lie together.
  if (format != 2 || (bitsPerPixel != 32 && bitsPerPixel != 24) || width == 0 || height == 0 ||
      bytes.size() < start + std::size_t(bytesPerLine) * height)
    return {};
  // Moves the mask down to bit 0 and scales the value to 0–255: with the 5-bit mask 0x7c00, shift
  // is 10 and a value of 16 gives 16 · 255 / 31 = 131. An empty mask gives 0.
  auto channel = [](std::uint32_t pixel, std::uint32_t mask) {
    int shift = 0;
    while (mask && !(mask & 1)) {
      mask >>= 1;
      ++shift;
    }
    return std::uint8_t(mask ? ((pixel >> shift) & mask) * 255 / mask : 0);
  };
  std::vector<std::uint8_t> rgba;
  rgba.reserve(std::size_t(width) * height * 4);
  const std::size_t step = bitsPerPixel / 8;
  for (std::uint32_t y = 0; y < height; ++y) {
    // Rows are `bytesPerLine` apart, which may include padding after the last pixel.
    const auto* row = reinterpret_cast<const unsigned char*>(bytes.data()) + start + std::size_t(y) * bytesPerLine;
    for (std::uint32_t x = 0; x < width; ++x) {
      const unsigned char* p = row + x * step;
      std::uint32_t pixel = 0;
      // Order 0 means the lowest byte comes first: 33 22 11 00 reads as 0x00112233, as does 00 11
      // 22 33 in the other order.
      for (std::size_t b = 0; b < step; ++b) pixel |= std::uint32_t(p[byteOrder == 0 ? b : step - 1 - b]) << (8 * b);
      rgba.insert(rgba.end(), {channel(pixel, redMask), channel(pixel, greenMask), channel(pixel, blueMask), 255});
    }
  }
  return gfx::Image::fromRGBABytes(int(width), int(height), rgba);
}

}  // namespace brisel::testing
