#pragma once
// A picture an Image shows. Headless a sprite is its name and size in pixels; decoded pictures
// (downloaded media) are made in code with the same two facts.
#include "platform/core/Asset.h"
#include "platform/core/Math.h"

namespace engine {

class Sprite : public Asset {
public:
    static constexpr std::string_view kClassName = "Sprite";
    static void bind(ClassBuilder<Sprite>& b);
    const ClassInfo* classInfo() const override;
    Vec2 size;  // width, height in pixels
};

}  // namespace engine
