/*
 * Hashes and compares the keys that kept pictures are looked up by. Each key passes its fields to
 * hashFields, which folds one hashPart per field into a seed, and hashOf adds which kind of key it
 * is. Equal keys must hash alike, so Exact's comparison and hash treat the same values as one.
 */
#include "scene/picture_key.hpp"

#include <bit>
#include <cmath>
#include <functional>

namespace brisel::PictureCache {

namespace {
void mix(std::size_t& seed, std::size_t value) { seed ^= value + 0x9E3779B97F4A7C15u + (seed << 6) + (seed >> 2); }

std::size_t hashPart(const Exact& value) { return value.hash(); }
std::size_t hashPart(std::int64_t value) { return std::hash<std::int64_t>()(value); }
std::size_t hashPart(long long value) { return std::hash<long long>()(value); }
std::size_t hashPart(int value) { return std::hash<int>()(value); }
std::size_t hashPart(bool value) { return value ? 1 : 2; }
std::size_t hashPart(const std::string& value) { return std::hash<std::string>()(value); }
std::size_t hashPart(const std::vector<std::uint32_t>& values) {
  // Starting from the length sets lists apart by size as well as by content.
  std::size_t seed = values.size();
  for (const std::uint32_t v : values) mix(seed, std::hash<std::uint32_t>()(v));
  return seed;
}
std::size_t hashPart(const SkyKey::Deck& deck) {
  std::size_t seed = deck.strength.hash();
  mix(seed, hashPart(deck.tone));
  return seed;
}
template <class T>
std::size_t hashPart(const std::optional<T>& value) {
  // Empty gives 0, while a present value that hashes to 0 gives 0 * 3 + 1 = 1.
  return value ? hashPart(*value) * 3 + 1 : 0;
}

template <class... Fields>
std::size_t hashFields(const Fields&... fields) {
  std::size_t seed = 0;
  (mix(seed, hashPart(fields)), ...);
  return seed;
}
}  // namespace

bool Exact::operator==(const Exact& other) const {
  // NaNs may differ in their payload bits, so they are matched by sign before the bitwise
  // comparison.
  if (std::isnan(value) || std::isnan(other.value))
    return std::isnan(value) && std::isnan(other.value) && std::signbit(value) == std::signbit(other.value);
  return std::bit_cast<std::uint64_t>(value) == std::bit_cast<std::uint64_t>(other.value);
}

std::size_t Exact::hash() const {
  // Collapses NaNs by sign just as operator== does; hashing their bits would separate equal keys.
  if (std::isnan(value)) return std::signbit(value) ? 1 : 2;
  return std::hash<std::uint64_t>()(std::bit_cast<std::uint64_t>(value));
}

std::size_t SkyKey::hash() const {
  return hashFields(colors, width, height, pixelWidth, pixelHeight, glow, milkyWay, deck);
}

std::size_t BoltKey::hash() const { return hashFields(seed, x, width, height, boxX, boxY, boxWidth, boxHeight); }

std::size_t FrostGlowsKey::hash() const { return hashFields(width, height, strength); }

std::size_t FrostCrystalsKey::hash() const { return hashFields(width, height); }

std::size_t FrameKey::hash() const { return hashFields(kind, isDay, width, height, night); }

std::size_t VeilKey::hash() const { return hashFields(width, height); }

std::size_t hashOf(const PictureKey& key) {
  // A crystals key and a veil key of one size have identical fields; the index tells them apart.
  std::size_t seed = key.index();
  mix(seed, std::visit([](const auto& k) { return k.hash(); }, key));
  return seed;
}

}  // namespace brisel::PictureCache
