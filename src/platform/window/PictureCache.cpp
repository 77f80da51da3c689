// Pictures as textures, decoded by the media module (the program's one picture decoder, so its
// errors are its own) and uploaded once.
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/media/Picture.h"
#include "platform/runtime/Engine.h"
#include "platform/window/Render.h"

namespace engine {

namespace {

// Bounds the decoded sprites kept: past it, those whose sprite is gone give their texture back.
constexpr std::size_t kDecodedKept = 64;

std::uint64_t identity(const Object& o) { return (static_cast<std::uint64_t>(o.slot()) << 32) | o.generation(); }

}  // namespace

PictureCache::~PictureCache() {
    for (auto& [name, texture] : files_)
        if (texture) glDeleteTextures(1, &texture);
    for (auto& [key, texture] : decoded_)
        if (texture) glDeleteTextures(1, &texture);
}

// Clamped at the edges: every shape and quad maps a picture once (0..1), and wrapping would
// bleed the opposite edge into a picture's border.
GLuint PictureCache::upload(int width, int height, const std::uint8_t* rgba) {
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    glGenerateMipmap(GL_TEXTURE_2D);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    return texture;
}

GLuint PictureCache::file(const std::string& name, std::string_view who) { return load(name, who, false); }

GLuint PictureCache::load(const std::string& name, std::string_view who, bool quietWhenMissing) {
    if (auto it = files_.find(name); it != files_.end()) return it->second;
    GLuint& texture = files_[name];
    texture = 0;
    // Names are data: only a plain file name inside pictures/ is read.
    const bool plain = !name.empty() && name.find('/') == std::string::npos && name.find('\\') == std::string::npos &&
                       name != "." && name != "..";
    Engine* engine = Engine::current();
    if (!engine) return 0;
    if (!plain) {
        engine->log().error(std::string(who) + ": the picture '" + name + "' is not a file name in pictures/");
        return 0;
    }
    const std::filesystem::path path = engine->resources().root() / "pictures" / name;
    std::error_code ec;
    if (quietWhenMissing && !std::filesystem::exists(path, ec)) return 0;
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes;
    if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    DecodeResult decoded = in ? decodePicture(bytes, path.string()) : DecodeResult{nullptr, "it can't be opened"};
    if (!decoded.sprite) {
        engine->log().error(std::string(who) + ": the picture " + path.string() + " can't be read: " + decoded.error);
        return 0;
    }
    texture = upload(decoded.sprite->width, decoded.sprite->height, decoded.sprite->rgba.data());
    return texture;
}

GLuint PictureCache::sprite(const Sprite& sprite) {
    const auto* own = dynamic_cast<const DecodedSprite*>(&sprite);
    if (!own) return load(sprite.name() + ".png", "Image", true);
    const std::uint64_t key = identity(sprite);
    if (auto it = decoded_.find(key); it != decoded_.end()) return it->second;
    if (decoded_.size() >= kDecodedKept)
        for (auto it = decoded_.begin(); it != decoded_.end();) {
            const auto slot = static_cast<std::uint32_t>(it->first >> 32);
            const auto generation = static_cast<std::uint32_t>(it->first);
            if (ObjectTable::lookup(slot, generation)) {
                ++it;
                continue;
            }
            glDeleteTextures(1, &it->second);
            it = decoded_.erase(it);
        }
    const bool usable = own->width > 0 && own->height > 0 &&
                        own->rgba.size() == static_cast<std::size_t>(own->width) * static_cast<std::size_t>(own->height) * 4;
    return decoded_[key] = usable ? upload(own->width, own->height, own->rgba.data()) : 0;
}

}  // namespace engine
