// What each kind of kept picture of the sky depends on, besides its size
// and resolution. A picture is shown again only for a key equal in every
// field, so a field left out here is a picture shown where it does not
// belong: each key names everything its picture is drawn from.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace brisel::PictureCache {

// A number a picture depends on, compared to the last bit: a picture made
// for one value is never shown for another however close, nor for −0 in
// place of 0. Every NaN of one sign is the same value.
struct Exact {
  double value = 0;
  bool operator==(const Exact& other) const;
  std::size_t hash() const;
};

// The sky gradient under everything, with what joins its picture.
struct SkyKey {
  std::vector<std::uint32_t> colors;  // the gradient's, top to bottom
  Exact width, height;                // the scene's size in points
  Exact pixelWidth, pixelHeight;      // the size of a screen pixel in the scene's points
  std::optional<Exact> glow;          // the day's celestial glow, when it is drawn into the sky
  std::optional<Exact> milkyWay;      // the stars' strength, when the milky way is drawn into the sky
  struct Deck {
    Exact strength;
    int tone = 0;
    bool operator==(const Deck&) const = default;
  };
  std::optional<Deck> deck;  // an unbroken deck drawn into the sky
  bool operator==(const SkyKey&) const = default;
  std::size_t hash() const;
};

// The strokes of one lightning bolt, placed in `box`.
struct BoltKey {
  std::int64_t seed = 0;  // the flash's slot, which shapes the bolt
  Exact x;                // where across the scene it strikes, as a share of the width
  Exact width, height;    // the scene's size
  Exact boxX, boxY, boxWidth, boxHeight;
  bool operator==(const BoltKey&) const = default;
  std::size_t hash() const;
};

// The glows frost leaves in the corners.
struct FrostGlowsKey {
  Exact width, height, strength;
  bool operator==(const FrostGlowsKey&) const = default;
  std::size_t hash() const;
};

// The frost's crystals at full strength (their shimmer is the opacity they
// are drawn at).
struct FrostCrystalsKey {
  Exact width, height;
  bool operator==(const FrostCrystalsKey&) const = default;
  std::size_t hash() const;
};

// A widget's still frame of one kind of weather.
struct FrameKey {
  std::string kind;
  bool isDay = true;
  Exact width, height;
  std::optional<long long> night;  // the day (since 1970) whose moon a night's frame shows
  bool operator==(const FrameKey&) const = default;
  std::size_t hash() const;
};

// The shading laid over a widget's sky.
struct VeilKey {
  Exact width, height;
  bool operator==(const VeilKey&) const = default;
  std::size_t hash() const;
};

using PictureKey = std::variant<SkyKey, BoltKey, FrostGlowsKey, FrostCrystalsKey, FrameKey, VeilKey>;
std::size_t hashOf(const PictureKey& key);

}  // namespace brisel::PictureCache
