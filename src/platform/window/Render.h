#pragma once
// The window's drawing, private to the module: matrices, the scene's shapes batched by mesh, the
// interface's quads and glyphs batched into one buffer, the font atlas.
#include <epoxy/gl.h>

#include <array>
#include <map>
#include <optional>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/window/Window.h"

namespace engine {

class GameObject;

// Column-major 4x4, as GL reads it.
struct Mat4 {
    std::array<float, 16> m{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float& at(int row, int col) { return m[static_cast<std::size_t>(col * 4 + row)]; }
    float at(int row, int col) const { return m[static_cast<std::size_t>(col * 4 + row)]; }
    Mat4 operator*(const Mat4& o) const;
    static Mat4 translation(Vec3 t);
    static Mat4 scaling(Vec3 s);
    static Mat4 rotation(Quat q);
    static Mat4 perspective(float fovYDegrees, float aspect, float nearZ, float farZ);
    // The view of an eye at `eye` looking along `forward` with `up` above, in our left-handed
    // world (x right, y up, z forward) turned into GL's right-handed eye space.
    static Mat4 view(Vec3 eye, Vec3 forward, Vec3 up);
    static Mat4 ortho(float width, float height);  // pixels, origin top left
};

GLuint compileProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

// Every live object active in the hierarchy, the open scene's first, then those kept across
// loads, parents before children; a list instead of recursion.
template <class Visit>
void forEachShown(World& world, Visit&& visit);

class Sprite;

// Pictures as textures, each uploaded once: files of the asset folder's pictures/ by name (a bad
// name or file is logged once and reads as 0) and the pictures of sprites: a decoded sprite's own
// pixels (downloaded media), else the file pictures/NAME.png of the sprite asset NAME. A sprite
// without that file reads as 0 quietly: the image is drawn in its colour.
class PictureCache {
public:
    ~PictureCache();
    // `who` names the asker in the error ("MeshRenderer").
    GLuint file(const std::string& name, std::string_view who);
    GLuint sprite(const Sprite& sprite);

private:
    GLuint load(const std::string& name, std::string_view who, bool quietWhenMissing);
    static GLuint upload(int width, int height, const std::uint8_t* rgba);
    std::unordered_map<std::string, GLuint> files_;
    // By the sprite's (slot, generation): a sprite freed and another made in its place is new.
    std::unordered_map<std::uint64_t, GLuint> decoded_;
};

// --- the 3D scene ---

enum class Mesh { Box, Sphere, Cylinder, Plane, Count };

struct Part {
    Mesh mesh;
    Mat4 model;
    Color color;
    const std::string* picture = nullptr;  // a MeshRenderer's picture, drawn tinted by the colour
};

// What one object looks like, appended to `out` (empty for objects that show nothing).
void partsOf(const GameObject& object, std::vector<Part>& out);

class SceneRenderer {
public:
    bool init(std::string& error, PictureCache& pictures);
    ~SceneRenderer();
    // Draws the world's parts through its current camera; returns the draw calls made.
    int draw(World& world, ScreenSize size, FrameStats& stats);

private:
    struct MeshBuffers {
        GLuint vao = 0, vbo = 0, ebo = 0, instances = 0;
        GLsizei indexCount = 0;
        std::size_t capacity = 0;
    };
    void upload(Mesh mesh, const std::vector<float>& vertices, const std::vector<std::uint32_t>& indices);
    int drawBatch(Mesh mesh, const std::vector<float>& instanceData);

    GLuint program_ = 0;
    GLint viewProj_ = -1, lightDir_ = -1, textured_ = -1;
    std::array<MeshBuffers, static_cast<std::size_t>(Mesh::Count)> meshes_{};
    std::vector<Part> parts_;
    // Batches by material: (mesh, picture texture or 0) -> instance data.
    std::map<std::pair<int, GLuint>, std::vector<float>> opaque_, clear_;
    PictureCache* pictures_ = nullptr;
};

// --- the interface ---

struct Glyph {
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;  // in the atlas
    float width = 0, height = 0, left = 0, top = 0, advance = 0;  // pixels at the atlas size
};

class Font {
public:
    static constexpr float kAtlasPixels = 48;
    bool load(const char* file, std::string& error);
    const Glyph& glyph(char32_t c) const;
    float lineHeight() const { return lineHeight_; }
    float ascent() const { return ascent_; }
    GLuint texture = 0;
    ~Font();

private:
    std::unordered_map<char32_t, Glyph> glyphs_;
    Glyph missing_;
    float lineHeight_ = 0, ascent_ = 0;
};

// A run of text of one colour, from the game's colour mark-up ("<color=red>", "<b>", "<size=40>").
struct TextRun {
    std::u32string text;
    Color color;
};
std::vector<TextRun> parseMarkup(std::string_view text, Color base);

class UiRenderer {
public:
    bool init(std::string& error);
    ~UiRenderer();
    void begin(ScreenSize size);
    // Rectangles in pixels from the top left.
    void rect(Rect r, Color c);
    void frame(Rect r, Color c, float thickness);
    void circle(float cx, float cy, float radius, Color c);
    // A picture (an RGBA texture) tinted by `c`, its left `fill` fraction shown.
    void picture(Rect r, GLuint texture, Color c, float fill = 1);
    // Lines of text wrapped to the rectangle's width, aligned (0 left, 1 centre, 2 right) and
    // centred vertically in it; shrinks to fit when it can't.
    void text(std::string_view text, Rect r, float size, Color color, int align, bool bold);
    float textWidth(const std::u32string& line, float size, bool bold) const;
    int end();  // returns the draw calls made

private:
    void quad(float x0, float y0, float x1, float y1, float u0, float v0, float u1, float v1, Color c);
    // Binds a texture for the quads that follow, drawing what was queued for the one before.
    void bind(GLuint texture, bool rgba);
    void flush();
    GLuint program_ = 0, vao_ = 0, vbo_ = 0;
    GLint projection_ = -1, rgba_ = -1;
    bool boundRgba_ = false;
    Font regular_, bold_;
    std::vector<float> vertices_;
    GLuint boundTexture_ = 0;
    int calls_ = 0;
};

// Lays out and draws every canvas of the world and the ads over them, and lists the controls.
void drawInterface(World& world, UiRenderer& ui, PictureCache& pictures, ScreenSize size, const Component* pressed,
                   std::vector<DrawnControl>& controls, std::vector<DrawnText>& texts);

// The inspector's panel over the frame in the window (Dear ImGui, already set up).
void drawInspector(World* world, Ref<GameObject>& selected, const FrameStats& stats, double frameMs,
                   std::optional<float>& timeScaleAsked);

}  // namespace engine

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/World.h"

template <class Visit>
void engine::forEachShown(World& world, Visit&& visit) {
    std::vector<GameObject*> todo;
    for (Scene* scene : {&world.keptScene(), &world.activeScene()}) {
        const std::vector<GameObject*> roots = scene->roots();
        todo.insert(todo.end(), roots.rbegin(), roots.rend());
    }
    while (!todo.empty()) {
        GameObject* o = todo.back();
        todo.pop_back();
        if (!o->activeInHierarchy() || o->isDestroying()) continue;
        visit(*o);
        todo.insert(todo.end(), o->children().rbegin(), o->children().rend());
    }
}
