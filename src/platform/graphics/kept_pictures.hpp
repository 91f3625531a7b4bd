// Small pictures kept by the Cairo backend so that a drawing asked for
// again (a symbol at the same size, colours and pixel phase) is composited
// instead of rasterised anew. Internal to the graphics layer.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace brisel::gfx::kept {

// Premultiplied ARGB32 pixels in Cairo's layout; never changed once kept,
// so threads share them and each wraps them in a surface of its own.
struct Picture {
  int width = 0, height = 0, stride = 0;
  std::vector<std::uint8_t> pixels;
  std::size_t bytes() const { return pixels.size() + sizeof(Picture); }
};

// The picture kept under `key`, or null.
std::shared_ptr<const Picture> find(const std::string& key);
// Keeps `picture` under `key`; the least recently used pictures go when the
// store would hold more than `byteLimit` bytes in all.
void keep(const std::string& key, std::shared_ptr<const Picture> picture);

inline constexpr std::size_t byteLimit = 512 * 1024;
// What the store holds now, in bytes (for tests).
std::size_t heldBytes();

}  // namespace brisel::gfx::kept
