#pragma once
// Surface looks. Headless a texture is its name and size, and a material is the textures it maps
// by shader property plus a colour. A material asset is shared by everything that names it and
// lives for the run, so a texture set on it shows on every model that wears it.
#include <string_view>

#include "platform/core/Asset.h"
#include "platform/core/Math.h"

namespace engine {

class Texture : public Asset {
public:
    static constexpr std::string_view kClassName = "Texture";
    static void bind(ClassBuilder<Texture>& b);
    const ClassInfo* classInfo() const override;
    Vec2 size;  // width, height in pixels
};

class Material : public Asset {
public:
    static constexpr std::string_view kClassName = "Material";
    static void bind(ClassBuilder<Material>& b);
    const ClassInfo* classInfo() const override;

    // The two texture properties the game's shaders have; null for none.
    Texture* mainTexture = nullptr;  // "_MainTex"
    Texture* emissionMap = nullptr;  // "_EmissionMap"
    Color color;

    // Sets the texture of a property by its shader name; an unknown name is a logged error and
    // changes nothing. Returns whether it was set.
    bool setTexture(std::string_view property, Texture* texture);
    Texture* getTexture(std::string_view property) const;
};

}  // namespace engine
