// Two rows of premultiplied pixels blended the way Pixman's bilinear filter
// blends them vertically, shared by the enlargements and the sprite scaler
// so that both land on Pixman's pixels.
#pragma once

#include <cstdint>

namespace brisel::raster {

// top·(128 − weight) + bottom·weight for each of `bytes` channel bytes,
// which fits sixteen bits as it does for Pixman; `weight` is in 128ths.
void blendBilinearRows(const std::uint8_t* top, const std::uint8_t* bottom, int weight, std::uint16_t* out, int bytes);

}  // namespace brisel::raster
