/*
 * Describes textures and materials to the class registry and looks up a material's two texture
 * slots by exact shader property name; bind, setTexture and getTexture each spell those names out,
 * so a new slot must be added to all three.
 */
#include "platform/data/Material.h"

#include <string>

#include "platform/core/Context.h"
#include "platform/core/Log.h"
#include "platform/core/Registry.h"

namespace engine {

TRELLIS_REGISTER(Texture)
void Texture::bind(ClassBuilder<Texture>& b) { b.field("size", &Texture::size); }
const ClassInfo* Texture::classInfo() const { return classInfoOf<Texture>(); }

TRELLIS_REGISTER(Material)
void Material::bind(ClassBuilder<Material>& b) {
    b.field("_MainTex", &Material::mainTexture).field("_EmissionMap", &Material::emissionMap).field("color", &Material::color);
}
const ClassInfo* Material::classInfo() const { return classInfoOf<Material>(); }

bool Material::setTexture(std::string_view property, Texture* texture) {
    // A null texture is accepted: it empties the slot and still returns true.
    if (property == "_MainTex") mainTexture = texture;
    else if (property == "_EmissionMap") emissionMap = texture;
    else {
        engine::log().error("Material '" + name() + "' has no texture property '" + std::string(property) + "'");
        return false;
    }
    return true;
}

Texture* Material::getTexture(std::string_view property) const {
    if (property == "_MainTex") return mainTexture;
    if (property == "_EmissionMap") return emissionMap;
    // Unlike setTexture, an unknown name is not logged, and looks the same as an empty slot.
    return nullptr;
}

}  // namespace engine
