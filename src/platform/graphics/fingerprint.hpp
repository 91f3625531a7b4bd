// A quick 64-bit fingerprint of bytes (FNV-1a), for naming kept pictures by
// what made them: a shadow's caster, the clips a symbol was drawn under.
#pragma once

#include <cstdint>
#include <cstring>

namespace brisel::gfx {

class Fingerprint {
 public:
  void add(std::uint8_t byte) { value_ = (value_ ^ byte) * 1099511628211ull; }
  // A number to the last bit.
  void add(double number) {
    std::uint64_t bits;
    std::memcpy(&bits, &number, sizeof bits);
    for (int i = 0; i < 8; ++i) add(static_cast<std::uint8_t>(bits >> (8 * i)));
  }
  std::uint64_t value() const { return value_; }

 private:
  std::uint64_t value_ = 14695981039346656037ull;
};

}  // namespace brisel::gfx
