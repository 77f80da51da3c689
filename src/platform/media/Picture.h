#pragma once
// Pictures decoded from bytes (downloaded media): a sprite that owns its texture's pixels, covering
// the whole texture, pivot at the bottom-left corner, 100 pixels per world unit.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/widgets/Sprite.h"

namespace engine {

class DecodedSprite : public Sprite {
public:
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, top row first
    Vec2 pivot{0, 0};
    float pixelsPerUnit = 100;
};

struct DecodeResult {
    std::unique_ptr<DecodedSprite> sprite;  // null when the bytes are no picture we read
    std::string error;                      // why, when null
};

// PNG and JPEG; anything else (or a truncated file) is an error naming what the decoder saw.
// Pictures above kMaxPictureSide pixels on a side are refused before their pixels are allocated.
DecodeResult decodePicture(std::span<const std::uint8_t> bytes, std::string name);
inline constexpr int kMaxPictureSide = 4096;

}  // namespace engine
