/*
 * Decodes PNG or JPEG bytes into a sprite that owns its RGBA pixels. The checks run from cheap to
 * costly: length, then the header's dimensions, then the pixels themselves. A refusal returns
 * early with an error and a null sprite.
 */
#include "platform/media/Picture.h"

#include <climits>

// stb_image is written for C and warns under our flags; it is a system header here.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-function"
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_NO_STDIO
#define STBI_FAILURE_USERMSG
#include <stb_image.h>
#pragma GCC diagnostic pop

namespace engine {

DecodeResult decodePicture(std::span<const std::uint8_t> bytes, std::string name) {
    DecodeResult result;
    if (bytes.empty()) {
        result.error = "empty file";
        return result;
    }
    // stb_image takes the length as an int, so a larger size would be converted to a wrong one.
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
        result.error = "file too large";
        return result;
    }
    const int length = static_cast<int>(bytes.size());
    int width = 0, height = 0, channels = 0;
    // Reads the header alone, which gives the dimensions before memory is spent on pixels.
    if (!stbi_info_from_memory(bytes.data(), length, &width, &height, &channels)) {
        result.error = std::string("not a PNG or JPEG picture (") + stbi_failure_reason() + ")";
        return result;
    }
    if (width <= 0 || height <= 0 || width > kMaxPictureSide || height > kMaxPictureSide) {
        result.error = "picture of " + std::to_string(width) + "x" + std::to_string(height) +
                       " pixels is outside 1.." + std::to_string(kMaxPictureSide);
        return result;
    }
    // The 4 asks for RGBA whatever the file holds; a picture without alpha comes out opaque.
    stbi_uc* pixels = stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4);
    if (!pixels) {
        result.error = std::string("damaged picture (") + stbi_failure_reason() + ")";
        return result;
    }
    auto sprite = std::make_unique<DecodedSprite>();
    sprite->setName(std::move(name));
    sprite->width = width;
    sprite->height = height;
    sprite->size = {static_cast<float>(width), static_cast<float>(height)};
    // The cast makes the product a size_t; at the largest size it is 4096 * 4096 * 4 = 67108864
    // bytes. The pixels are copied because stb's buffer has to go back through stbi_image_free.
    sprite->rgba.assign(pixels, pixels + static_cast<std::size_t>(width) * height * 4);
    stbi_image_free(pixels);
    result.sprite = std::move(sprite);
    return result;
}

}  // namespace engine
