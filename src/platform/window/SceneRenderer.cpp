// The 3D scene: every shown object's parts, instanced by mesh in two passes (opaque, then the
// see-through trigger zones), so a scene of hundreds of objects costs a handful of draw calls.

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <string>

#include "platform/camera/Camera.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/World.h"
#include "platform/navigation/PlayerMover.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/SphereCollider.h"
#include "platform/render/MeshRenderer.h"
#include "platform/widgets/LineRenderer.h"
#include "platform/window/Render.h"

namespace engine {

// With column vectors the right-hand factor acts first, so a * b applied to a point means b, then
// a. The sum goes into a separate matrix, so either operand may be the variable that later
// receives the result.
Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 4; ++col) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += at(row, k) * o.at(k, col);
            r.at(row, col) = s;
        }
    return r;
}

Mat4 Mat4::translation(Vec3 t) {
    Mat4 r;
    r.at(0, 3) = t.x;
    r.at(1, 3) = t.y;
    r.at(2, 3) = t.z;
    return r;
}

Mat4 Mat4::scaling(Vec3 s) {
    Mat4 r;
    r.at(0, 0) = s.x;
    r.at(1, 1) = s.y;
    r.at(2, 2) = s.z;
    return r;
}

// Each column is where the quaternion sends one unit axis, so multiplying a point by this matrix
// gives what q.rotate gives for it.
Mat4 Mat4::rotation(Quat q) {
    Mat4 r;
    const Vec3 axes[3] = {q.rotate({1, 0, 0}), q.rotate({0, 1, 0}), q.rotate({0, 0, 1})};
    for (int col = 0; col < 3; ++col) {
        r.at(0, col) = axes[col].x;
        r.at(1, col) = axes[col].y;
        r.at(2, col) = axes[col].z;
    }
    return r;
}

// The clip range follows GL: eye-space z = -nearZ ends at depth -1 and z = -farZ at +1 after the
// divide by w. The angle must lie strictly between 0 and 180 degrees, and aspect must not be zero.
Mat4 Mat4::perspective(float fovYDegrees, float aspect, float nearZ, float farZ) {
    Mat4 r;
    // Dividing by 360 rather than 180 halves the angle as it becomes radians: 60 degrees gives 1 /
    // tan(30 degrees), about 1.73.
    const float f = 1.0f / std::tan(fovYDegrees * std::numbers::pi_v<float> / 360.0f);
    r.at(0, 0) = f / aspect;
    r.at(1, 1) = f;
    r.at(2, 2) = (farZ + nearZ) / (nearZ - farZ);
    r.at(2, 3) = 2 * farZ * nearZ / (nearZ - farZ);
    // This row makes w equal to -z, the distance in front of the eye, and the divide by it shrinks
    // far things. The identity's 1 in the corner has to be cleared as well, or w would be off by
    // one.
    r.at(3, 2) = -1;
    r.at(3, 3) = 0;
    return r;
}

namespace {

Vec3 normalized(Vec3 v) {
    const float l = v.length();
    // A vector too short to have a direction becomes +z, which avoids a division by zero and NaNs
    // spreading through the matrices.
    return l > 1e-6f ? v * (1 / l) : Vec3{0, 0, 1};
}
Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

}  // namespace

Mat4 Mat4::view(Vec3 eye, Vec3 forward, Vec3 up) {
    const Vec3 f = normalized(forward);
    // Right of the eye in a left-handed world is up x forward; the third row flips the forward
    // axis, which is the one reflection that turns the world into GL's right-handed eye space.
    Vec3 s = cross(up, f);
    // Looking straight up or down makes up and forward parallel and their cross product vanish.
    // World z then stands in for up: for forward (0, -1, 0) it gives a right of (1, 0, 0).
    if (s.length() < 1e-6f) s = cross({0, 0, 1}, f);
    s = normalized(s);
    // f and s are perpendicular unit vectors, so u is already of unit length, and it corrects an
    // `up` that wasn't square to the view.
    const Vec3 u = cross(f, s);
    Mat4 r;
    const Vec3 rows[3] = {s, u, f * -1.0f};
    for (int row = 0; row < 3; ++row) {
        r.at(row, 0) = rows[row].x;
        r.at(row, 1) = rows[row].y;
        r.at(row, 2) = rows[row].z;
        // The translation is minus the eye's position measured along each row, so the eye itself
        // lands on the origin.
        r.at(row, 3) = -dot(rows[row], eye);
    }
    return r;
}

// Pixel (0, 0) maps to (-1, 1) and (width, height) to (1, -1); the negative y scale is what puts
// the origin at the top. Neither size may be zero.
Mat4 Mat4::ortho(float width, float height) {
    Mat4 r;
    r.at(0, 0) = 2 / width;
    r.at(1, 1) = -2 / height;
    r.at(0, 3) = -1;
    r.at(1, 3) = 1;
    return r;
}

// Returns a program the caller must delete, or 0 with the driver's log in `error`. Every failing
// path deletes what was made before it. A GL context must be current.
GLuint compileProgram(const char* vertexSource, const char* fragmentSource, std::string& error) {
    auto stage = [&](GLenum kind, const char* source) -> GLuint {
        GLuint s = glCreateShader(kind);
        glShaderSource(s, 1, &source, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[1024] = {};
            glGetShaderInfoLog(s, sizeof log, nullptr, log);
            error = std::string("a shader doesn't compile: ") + log;
            glDeleteShader(s);
            return 0;
        }
        return s;
    };
    GLuint vs = stage(GL_VERTEX_SHADER, vertexSource);
    if (!vs) return 0;
    GLuint fs = stage(GL_FRAGMENT_SHADER, fragmentSource);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    glLinkProgram(p);
    // Deleting an attached shader only marks it; GL frees it when the program goes. Doing it here
    // covers both the linked and the failed program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[1024] = {};
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        error = std::string("a shader program doesn't link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// --- What objects look like ---

namespace {

constexpr Color kSkin{0.93f, 0.76f, 0.62f, 1};
constexpr Color kHair{0.25f, 0.17f, 0.1f, 1};
constexpr Color kTrousers{0.2f, 0.22f, 0.3f, 1};
constexpr Color kTyre{0.08f, 0.08f, 0.08f, 1};
constexpr Color kGlass{0.55f, 0.75f, 0.9f, 1};
// The alpha of 0.35 does more than tint: SceneRenderer::draw sorts parts by alpha, and this value
// sends a zone's pad to the blended pass.
constexpr Color kTrigger{1.0f, 0.85f, 0.1f, 0.35f};
constexpr Color kNavigationLine{0.1f, 0.8f, 1.0f, 1};

// Alpha is left alone, so darkening a colour can't move its part into the other pass.
Color shade(Color c, float f) { return {c.r * f, c.g * f, c.b * f, c.a}; }

// The match is a case-sensitive substring: "Ground2" has "Ground", while "Background" doesn't.
bool nameHas(const GameObject& o, std::string_view word) { return o.name().find(word) != std::string::npos; }

// The object's frame: its world pose, scale included.
Mat4 objectFrame(const GameObject& o) {
    const Transform& t = o.transform();
    // Read from the right: a point is scaled in the object's own axes, then turned, then moved.
    // Another order would shear or displace turned objects.
    return Mat4::translation(t.position()) * Mat4::rotation(t.rotation()) * Mat4::scaling(t.lossyScale());
}

// Every mesh is built one unit across around its origin, so `size` is the finished extent in the
// object's units and `center` an offset in its frame. The object's own scale comes on top through
// `frame`.
void add(std::vector<Part>& out, Mesh mesh, const Mat4& frame, Vec3 center, Vec3 size, Color color) {
    out.push_back({mesh, frame * Mat4::translation(center) * Mat4::scaling(size), color});
}

// A capsule of a given full height and radius standing on its centre: a cylinder and two caps.
void capsule(std::vector<Part>& out, const Mat4& frame, Vec3 center, float radius, float height, Color color) {
    // `height` includes the caps: height 2 and radius 0.5 leave a cylinder of 1 with spheres at
    // +0.5 and -0.5. A height below the diameter leaves no cylinder, and both spheres meet as one.
    const float body = std::max(0.0f, height - 2 * radius);
    add(out, Mesh::Cylinder, frame, center, {2 * radius, body, 2 * radius}, color);
    add(out, Mesh::Sphere, frame, center + Vec3{0, body / 2, 0}, {2 * radius, 2 * radius, 2 * radius}, color);
    add(out, Mesh::Sphere, frame, center - Vec3{0, body / 2, 0}, {2 * radius, 2 * radius, 2 * radius}, color);
}

// A person standing in a box of `size` centred at `center`, facing +z: legs, body, arms, head.
void person(std::vector<Part>& out, const Mat4& frame, Vec3 center, Vec3 size, Color clothes) {
    // Proportions come from the height and from the width, which is held to at least 0.3 so a thin
    // box still gives a visible figure; size.z isn't used. At h = 2 the legs take 0.9, the body
    // 0.66, and the head ends at about 1.95, inside the box.
    const float h = size.y, w = std::max(size.x, 0.3f);
    const Vec3 feet = center - Vec3{0, h / 2, 0};
    const float legH = 0.45f * h, bodyH = 0.33f * h, headD = 0.17f * h;
    for (float side : {-1.0f, 1.0f})
        add(out, Mesh::Cylinder, frame, feet + Vec3{side * 0.14f * w, legH / 2, 0}, {0.22f * w, legH, 0.22f * w},
            kTrousers);
    add(out, Mesh::Box, frame, feet + Vec3{0, legH + bodyH / 2, 0}, {0.7f * w, bodyH, 0.4f * w}, clothes);
    for (float side : {-1.0f, 1.0f})
        add(out, Mesh::Cylinder, frame, feet + Vec3{side * 0.45f * w, legH + bodyH * 0.55f, 0},
            {0.16f * w, bodyH * 0.95f, 0.16f * w}, shade(clothes, 0.85f));
    const Vec3 head = feet + Vec3{0, legH + bodyH + headD * 0.6f, 0};
    add(out, Mesh::Sphere, frame, head, {headD, headD * 1.1f, headD}, kSkin);
    // The hair is a slightly wider, flatter ball pushed up and back from the head, so the lower
    // front, towards +z, still shows skin.
    add(out, Mesh::Sphere, frame, head + Vec3{0, headD * 0.2f, -headD * 0.08f}, {headD * 1.04f, headD * 0.7f, headD},
        kHair);
}

// A car in a box of `size` centred at `center`, nose towards +z: body, cabin, wheels, lights.
void vehicle(std::vector<Part>& out, const Mat4& frame, Vec3 center, Vec3 size, Color paint) {
    const Vec3 base = center - Vec3{0, size.y / 2, 0};
    // This is the wheel's radius. Wheel centres sit at this height above the base, so the tyres
    // just touch the bottom of the box.
    const float wheel = 0.36f * size.y;
    add(out, Mesh::Box, frame, base + Vec3{0, wheel * 0.6f + 0.25f * size.y, 0}, {size.x, 0.5f * size.y, size.z},
        paint);
    // The cabin starts at about 0.62 of the height and the body ends at about 0.72, so the two
    // overlap and no gap shows between them.
    add(out, Mesh::Box, frame, base + Vec3{0, wheel * 0.6f + 0.72f * size.y - wheel * 0.3f, -0.08f * size.z},
        {0.86f * size.x, 0.42f * size.y, 0.5f * size.z}, kGlass);
    // The cylinder stands along y; a quarter turn about z lays it along x. It has to sit between
    // the translation and the scaling, so that the scale's y still means the wheel's width.
    const Mat4 axle = Mat4::rotation(Quat::fromEuler({0, 0, 90}));
    for (float sx : {-1.0f, 1.0f})
        for (float sz : {-1.0f, 1.0f}) {
            const Vec3 at = base + Vec3{sx * size.x * 0.45f, wheel, sz * size.z * 0.32f};
            out.push_back({Mesh::Cylinder, frame * Mat4::translation(at) * axle * Mat4::scaling({2 * wheel, 0.2f * size.x, 2 * wheel}),
                           kTyre});
        }
    // Centred on the front face, the lamps stick out by half their 0.04 depth; flush with the body
    // they would flicker against it.
    for (float sx : {-1.0f, 1.0f})
        add(out, Mesh::Box, frame, base + Vec3{sx * size.x * 0.32f, wheel * 0.6f + 0.3f * size.y, size.z / 2},
            {0.2f * size.x, 0.12f * size.y, 0.04f}, {1, 1, 0.8f, 1});
}

// The colour of a collider drawn without a renderer, from what it plainly is.
Color colliderColor(const GameObject& o, Vec3 size) {
    // The tests run in order and the first match wins. Size decides where the name doesn't: a box
    // of 30 x 1 x 30 covers 900, over the 400 limit, and is low enough to be ground. The size is
    // the collider's own, before the object's scale.
    if (nameHas(o, "Ground") || nameHas(o, "Floor") || (size.y < 1.5f && size.x * size.z > 400))
        return {0.42f, 0.62f, 0.34f, 1};
    if (nameHas(o, "Wall") || nameHas(o, "Fence")) return {0.74f, 0.5f, 0.4f, 1};
    if (nameHas(o, "Ramp") || nameHas(o, "Stage")) return {0.6f, 0.55f, 0.5f, 1};
    return {0.72f, 0.72f, 0.75f, 1};
}

// A vehicle model's paint (the game's VehiclePaint), read through the registry: the body's
// colour follows it when the garage changes it.
std::optional<Color> paintOf(const GameObject& o) {
    for (const auto& c : o.components()) {
        const ClassInfo* info = c->classInfo();
        // Components without class information are passed over. The first VehiclePaint decides: if
        // its colour can't be read as an array of four, the answer is nothing, and the caller
        // picks its own colour.
        if (!info || info->name != "VehiclePaint") continue;
        const auto* field = info->field("color");
        if (!field) return std::nullopt;
        const Json v = field->write(*c);
        if (!v.is_array() || v.size() != 4) return std::nullopt;
        return Color{v[0].get<float>(), v[1].get<float>(), v[2].get<float>(), v[3].get<float>()};
    }
    return std::nullopt;
}

// The dynamic_cast catches every kind of collider. Components count here whether they are enabled
// or not.
bool isTrigger(const GameObject& o) {
    for (const auto& c : o.components()) {
        if (const auto* collider = dynamic_cast<const Collider*>(c.get()); collider && collider->isTrigger) return true;
        // A level's target is a zone the player walks into, also where its collider is solid.
        if (c->classInfo() && c->classInfo()->name == "TargetTrigger") return true;
    }
    return false;
}

// The collider's extent and centre, for a renderer whose size is left to it.
bool colliderBox(const GameObject& o, Vec3& size, Vec3& center, bool& capsuleShape, float& radius) {
    // Tried in the order box, capsule, sphere, and the first one found wins. On false, `size` and
    // `center` are untouched; for a box, `radius` keeps the caller's value.
    capsuleShape = false;
    if (const auto* box = o.getComponent<BoxCollider>()) {
        size = box->size;
        center = box->center;
        return true;
    }
    if (const auto* cap = o.getComponent<CapsuleCollider>()) {
        size = {2 * cap->radius, cap->height, 2 * cap->radius};
        center = cap->center;
        capsuleShape = true;
        radius = cap->radius;
        return true;
    }
    if (const auto* sphere = o.getComponent<SphereCollider>()) {
        size = {2 * sphere->radius, 2 * sphere->radius, 2 * sphere->radius};
        center = sphere->center;
        radius = sphere->radius;
        return true;
    }
    return false;
}

void rendererParts(const MeshRenderer& r, const GameObject& o, const Mat4& frame, std::vector<Part>& out) {
    Vec3 size = r.size, center = r.center;
    Vec3 fromCollider, colliderCenter;
    bool capsuleShape = false;
    float radius = 0.5f;
    // A zero size means the renderer leaves it to the collider, and a unit cube is used when there
    // is none. The collider's centre is taken only if the renderer has no offset of its own; with
    // an explicit size the collider isn't asked at all.
    if (size == Vec3{}) {
        size = {1, 1, 1};
        if (colliderBox(o, fromCollider, colliderCenter, capsuleShape, radius)) {
            size = fromCollider;
            if (r.center == Vec3{}) center = colliderCenter;
        }
    }
    // `out` may already hold parts of other objects; this mark limits the picture to those added
    // below. Parts keep a pointer to the renderer's string, so they must not outlive the renderer.
    const std::size_t first = out.size();
    switch (r.shape) {
    case MeshShape::Box: add(out, Mesh::Box, frame, center, size, r.color); break;
    case MeshShape::Sphere: add(out, Mesh::Sphere, frame, center, size, r.color); break;
    case MeshShape::Cylinder: add(out, Mesh::Cylinder, frame, center, size, r.color); break;
    // A plane has no thickness, but its y scale must stay 1: the vertex shader inverts the model
    // matrix for the normals, and a zero scale has no inverse.
    case MeshShape::Plane: add(out, Mesh::Plane, frame, center, {size.x, 1, size.z}, r.color); break;
    // The narrower of the two horizontal sides sets the radius, so the capsule stays within the
    // box.
    case MeshShape::Capsule: capsule(out, frame, center, std::min(size.x, size.z) / 2, size.y, r.color); break;
    case MeshShape::Person: person(out, frame, center, size, r.color); break;
    case MeshShape::Vehicle: vehicle(out, frame, center, size, paintOf(o).value_or(r.color)); break;
    }
    // A picture goes on a plain shape; a person's or a vehicle's parts keep their own colours.
    if (!r.picture.empty() && r.shape != MeshShape::Person && r.shape != MeshShape::Vehicle)
        for (std::size_t i = first; i < out.size(); ++i) out[i].picture = &r.picture;
}

void navigationLine(const LineRenderer& line, const GameObject& o, std::vector<Part>& out) {
    if (line.positions.size() < 2) return;
    const Mat4 frame = line.useWorldSpace ? Mat4{} : objectFrame(o);
    // A line set to zero or hair width still shows as a strip of 0.05.
    const float width = std::max(line.width, 0.05f);
    for (std::size_t i = 0; i + 1 < line.positions.size(); ++i) {
        const Vec3 a = line.positions[i], b = line.positions[i + 1];
        const Vec3 d = b - a;
        const float length = d.length();
        // Repeated points give no direction, and the pitch below divides by this length.
        if (length < 1e-4f) continue;
        // The box is long in z, so it is turned from +z onto the segment: d = (3, 0, 3) gives a
        // yaw of 45, and d = (0, 1, 1) a pitch of -45, as a positive pitch points the nose down.
        // The clamp guards asin against a ratio rounded just past 1, which would be NaN.
        const float yaw = std::atan2(d.x, d.z) * 180 / std::numbers::pi_v<float>;
        const float pitch = -std::asin(std::clamp(d.y / length, -1.0f, 1.0f)) * 180 / std::numbers::pi_v<float>;
        // Lifted so the strip, 0.04 thick, runs from 0.04 to 0.08 above its points and isn't lost
        // in the ground they lie on.
        const Vec3 mid = (a + b) * 0.5f + Vec3{0, 0.06f, 0};
        out.push_back({Mesh::Box,
                       frame * Mat4::translation(mid) * Mat4::rotation(Quat::fromEuler({pitch, yaw, 0})) *
                           Mat4::scaling({width, 0.04f, length}),
                       kNavigationLine});
    }
}

}  // namespace

// Enabled renderers decide the look; without one, the collider is drawn instead. A LineRenderer
// alone doesn't set `drawn`, so its object still gets the collider's shape, and a disabled
// MeshRenderer counts as absent.
void partsOf(const GameObject& o, std::vector<Part>& out) {
    const Mat4 frame = objectFrame(o);
    bool drawn = false;
    for (const auto& c : o.components()) {
        if (!c->enabled()) continue;
        if (const auto* r = dynamic_cast<const MeshRenderer*>(c.get())) {
            rendererParts(*r, o, frame, out);
            drawn = true;
        } else if (const auto* line = dynamic_cast<const LineRenderer*>(c.get())) {
            navigationLine(*line, o, out);
        }
    }
    if (drawn) return;
    // No renderer: the collider says what the object is.
    Vec3 size, center;
    bool capsuleShape = false;
    float radius = 0.5f;
    if (!colliderBox(o, size, center, capsuleShape, radius)) return;
    // Zones are settled before any shape test, or a capsule trigger would come out as a person.
    // For a height of 2 the pad spans -1 to -0.94 about the centre. It is blended, while its post
    // has alpha 1 and goes with the solid parts.
    if (isTrigger(o)) {
        // A pad on the ground rather than the whole volume, which would fog a camera inside it.
        add(out, Mesh::Box, frame, center - Vec3{0, size.y / 2 - 0.03f, 0}, {size.x, 0.06f, size.z}, kTrigger);
        // A post over the zone, seen from afar.
        add(out, Mesh::Cylinder, frame, center + Vec3{0, size.y / 2 + 1.5f, 0}, {0.3f, 3, 0.3f},
            {1, 0.6f, 0.1f, 1});
        return;
    }
    if (capsuleShape) return person(out, frame, center, size, {0.25f, 0.45f, 0.85f, 1});
    const std::optional<Color> paint = paintOf(o);
    // Either a paint or a PlayerMover makes a box a vehicle; red is the colour when no paint can
    // be read.
    if ((paint || o.getComponent<PlayerMover>()) && o.getComponent<BoxCollider>())
        return vehicle(out, frame, center, size, paint.value_or(Color{0.85f, 0.15f, 0.12f, 1}));
    if (o.getComponent<SphereCollider>()) return add(out, Mesh::Sphere, frame, center, size, {0.8f, 0.8f, 0.8f, 1});
    add(out, Mesh::Box, frame, center, size, colliderColor(o, size));
}

// --- The renderer ---

namespace {

// Locations 2 to 5 take the model matrix column by column, which is how Mat4 stores it, and
// location 6 the colour; these advance once per instance. Normals go through the inverse
// transpose, since an uneven scale would otherwise tilt them off their surface.
const char* kVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec4 model0;
layout(location = 3) in vec4 model1;
layout(location = 4) in vec4 model2;
layout(location = 5) in vec4 model3;
layout(location = 6) in vec4 color;
layout(location = 7) in vec2 uv;
uniform mat4 viewProjection;
out vec3 worldNormal;
out vec4 tint;
out vec2 texel;
void main() {
    mat4 model = mat4(model0, model1, model2, model3);
    worldNormal = transpose(inverse(mat3(model))) * normal;
    tint = color;
    texel = uv;
    gl_Position = viewProjection * model * vec4(position, 1.0);
}
)";

// Brightness runs from 0.45 on faces turned away from the light to 1.05 on those facing it. Alpha
// isn't lit, so a zone is equally see-through from every side.
const char* kFragment = R"(#version 330 core
in vec3 worldNormal;
in vec4 tint;
in vec2 texel;
uniform vec3 toLight;
uniform bool textured;
uniform sampler2D picture;
out vec4 colour;
void main() {
    float direct = max(dot(normalize(worldNormal), toLight), 0.0);
    vec4 base = textured ? tint * texture(picture, texel) : tint;
    colour = vec4(base.rgb * (0.45 + 0.6 * direct), base.a);
}
)";

// The stride and offsets in SceneRenderer::upload follow this layout, as do the vertex counts the
// mesh builders take from v.size().
constexpr int kVertexFloats = 8;  // position, normal, picture coordinates

void pushVertex(std::vector<float>& v, Vec3 p, Vec3 n, float s = 0, float t = 0) {
    v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z, s, t});
}

// Each face has four vertices of its own, 24 in all, because a shared corner could carry only one
// normal and the edges would look rounded.
void boxMesh(std::vector<float>& v, std::vector<std::uint32_t>& idx) {
    const Vec3 normals[6] = {{1, 0, 0}, {-1, 0, 0}, {0, 1, 0}, {0, -1, 0}, {0, 0, 1}, {0, 0, -1}};
    for (const Vec3& n : normals) {
        // The first edge direction must not be parallel to the normal, or the cross product would
        // be zero: x serves the top and bottom, y the four sides.
        const Vec3 a = std::abs(n.y) > 0.5f ? Vec3{1, 0, 0} : Vec3{0, 1, 0};
        const Vec3 b = cross(n, a);
        const auto base = static_cast<std::uint32_t>(v.size() / kVertexFloats);
        for (auto [s, t] : {std::pair{-1, -1}, {1, -1}, {1, 1}, {-1, 1}})
            pushVertex(v, n * 0.5f + a * (0.5f * static_cast<float>(s)) + b * (0.5f * static_cast<float>(t)), n,
                       0.5f + 0.5f * static_cast<float>(s), 0.5f - 0.5f * static_cast<float>(t));
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
}

// Rows run from the top pole down, 13 of 19 vertices. The last column repeats the first position
// so the picture ends at 1 instead of wrapping back to 0. Indices count from zero, so `v` must
// arrive empty.
void sphereMesh(std::vector<float>& v, std::vector<std::uint32_t>& idx) {
    constexpr int kRings = 12, kSegments = 18;
    for (int r = 0; r <= kRings; ++r) {
        const float phi = std::numbers::pi_v<float> * static_cast<float>(r) / kRings;
        for (int s = 0; s <= kSegments; ++s) {
            const float theta = 2 * std::numbers::pi_v<float> * static_cast<float>(s) / kSegments;
            const Vec3 n{std::sin(phi) * std::cos(theta), std::cos(phi), std::sin(phi) * std::sin(theta)};
            pushVertex(v, n * 0.5f, n, static_cast<float>(s) / kSegments, static_cast<float>(r) / kRings);
        }
    }
    for (int r = 0; r < kRings; ++r)
        for (int s = 0; s < kSegments; ++s) {
            // `b` lies one row below `a`: for r = 1 and s = 2 they are 21 and 40. The two
            // triangles fill the cell between them and their right-hand neighbours.
            const auto a = static_cast<std::uint32_t>(r * (kSegments + 1) + s), b = a + kSegments + 1;
            idx.insert(idx.end(), {a, b, a + 1, a + 1, b, b + 1});
        }
}

void cylinderMesh(std::vector<float>& v, std::vector<std::uint32_t>& idx) {
    constexpr int kSegments = 18;
    for (int s = 0; s <= kSegments; ++s) {
        const float theta = 2 * std::numbers::pi_v<float> * static_cast<float>(s) / kSegments;
        const Vec3 n{std::cos(theta), 0, std::sin(theta)};
        const float u = static_cast<float>(s) / kSegments;
        pushVertex(v, n * 0.5f + Vec3{0, -0.5f, 0}, n, u, 1);
        pushVertex(v, n * 0.5f + Vec3{0, 0.5f, 0}, n, u, 0);
    }
    for (std::uint32_t s = 0; s < kSegments; ++s) {
        // Side vertices come in pairs, bottom then top, so s = 1 starts at 2 and its triangles are
        // 2, 3, 4 and 4, 3, 5.
        const std::uint32_t a = 2 * s;
        idx.insert(idx.end(), {a, a + 1, a + 2, a + 2, a + 1, a + 3});
    }
    // The caps repeat the rim's positions with their own normals, y * 2 being -1 or +1, which
    // keeps the edge sharp.
    for (float y : {-0.5f, 0.5f}) {
        const auto centre = static_cast<std::uint32_t>(v.size() / kVertexFloats);
        pushVertex(v, {0, y, 0}, {0, y * 2, 0}, 0.5f, 0.5f);
        for (int s = 0; s <= kSegments; ++s) {
            const float theta = 2 * std::numbers::pi_v<float> * static_cast<float>(s) / kSegments;
            pushVertex(v, {0.5f * std::cos(theta), y, 0.5f * std::sin(theta)}, {0, y * 2, 0},
                       0.5f + 0.5f * std::cos(theta), 0.5f - 0.5f * std::sin(theta));
        }
        // The rim follows the centre and includes the closing vertex, so the last segment reads
        // centre + 18 and centre + 19 without wrapping.
        for (std::uint32_t s = 0; s < kSegments; ++s) idx.insert(idx.end(), {centre, centre + 1 + s, centre + 2 + s});
    }
}

void planeMesh(std::vector<float>& v, std::vector<std::uint32_t>& idx) {
    for (auto [x, z] : {std::pair{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}})
        pushVertex(v, {x, 0, z}, {0, 1, 0}, x + 0.5f, 0.5f - z);
    idx.insert(idx.end(), {0, 1, 2, 0, 2, 3});
}

// The view through the scene's current camera (Camera::current), or over the origin when no
// camera is live. A camera that culls everything (a flicker's dark moment) shows only the sky.
struct Eye {
    // These defaults are the eye used without a camera: 12 up and 24 back, looking forward and
    // down.
    Camera* camera = nullptr;
    Vec3 position{0, 12, -24};
    Vec3 forward = normalized({0, -0.45f, 1});
    Vec3 up{0, 1, 0};
    float fieldOfView = 60;
    bool drawsScene = true;
};

Eye currentEye() {
    Eye eye;
    // Camera::current is asked only while a context exists.
    Camera* camera = Context::current() ? Camera::current() : nullptr;
    if (!camera) return eye;
    eye.camera = camera;
    const Transform& t = camera->gameObject()->transform();
    const Quat q = t.rotation();
    eye.position = t.position();
    eye.forward = q.rotate({0, 0, 1});
    eye.up = q.rotate({0, 1, 0});
    // Near 0 or 180 degrees the projection degenerates, so a NaN, infinite or out-of-range angle
    // leaves the default of 60.
    if (std::isfinite(camera->fieldOfView) && camera->fieldOfView > 1 && camera->fieldOfView < 179)
        eye.fieldOfView = camera->fieldOfView;
    // Only a mask of zero matters here; any other value draws the whole scene.
    eye.drawsScene = camera->cullingMask != 0;
    return eye;
}

}  // namespace

// Needs a current GL context and runs before draw. `pictures` is kept by pointer and must outlive
// this renderer. On false, `error` holds the reason and no mesh has been uploaded.
bool SceneRenderer::init(std::string& error, PictureCache& pictures) {
    pictures_ = &pictures;
    program_ = compileProgram(kVertex, kFragment, error);
    if (!program_) return false;
    viewProj_ = glGetUniformLocation(program_, "viewProjection");
    lightDir_ = glGetUniformLocation(program_, "toLight");
    textured_ = glGetUniformLocation(program_, "textured");
    std::vector<float> v;
    std::vector<std::uint32_t> idx;
    boxMesh(v, idx);
    upload(Mesh::Box, v, idx);
    // The builders append, and most number their indices from zero, so both lists must be emptied
    // between meshes.
    v.clear(), idx.clear();
    sphereMesh(v, idx);
    upload(Mesh::Sphere, v, idx);
    v.clear(), idx.clear();
    cylinderMesh(v, idx);
    upload(Mesh::Cylinder, v, idx);
    v.clear(), idx.clear();
    planeMesh(v, idx);
    upload(Mesh::Plane, v, idx);
    return true;
}

// The context must still be current. After a failed init the buffer names are 0, which GL ignores
// on deletion.
SceneRenderer::~SceneRenderer() {
    for (MeshBuffers& m : meshes_) {
        glDeleteBuffers(1, &m.vbo);
        glDeleteBuffers(1, &m.ebo);
        glDeleteBuffers(1, &m.instances);
        glDeleteVertexArrays(1, &m.vao);
    }
    if (program_) glDeleteProgram(program_);
}

void SceneRenderer::upload(Mesh mesh, const std::vector<float>& vertices, const std::vector<std::uint32_t>& indices) {
    MeshBuffers& m = meshes_[static_cast<std::size_t>(mesh)];
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    glGenBuffers(1, &m.vbo);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(float)), vertices.data(),
                 GL_STATIC_DRAW);
    constexpr GLsizei kStride = kVertexFloats * sizeof(float);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, kStride, nullptr);
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(3 * sizeof(float)));
    // Picture coordinates use location 7 because 2 to 6 belong to the instance data.
    glEnableVertexAttribArray(7);
    glVertexAttribPointer(7, 2, GL_FLOAT, GL_FALSE, kStride, reinterpret_cast<void*>(6 * sizeof(float)));
    glGenBuffers(1, &m.ebo);
    // The vertex array remembers this binding, so it has to be made while m.vao is bound.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.ebo);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices.size() * sizeof(std::uint32_t)),
                 indices.data(), GL_STATIC_DRAW);
    m.indexCount = static_cast<GLsizei>(indices.size());
    glGenBuffers(1, &m.instances);
    glBindBuffer(GL_ARRAY_BUFFER, m.instances);
    // Five groups of four floats, the matrix's columns and then the colour, make the 20 floats of
    // one instance. Each pointer call captures the buffer bound at that moment, so m.instances
    // must be bound first.
    for (GLuint a = 0; a < 5; ++a) {
        glEnableVertexAttribArray(2 + a);
        glVertexAttribPointer(2 + a, 4, GL_FLOAT, GL_FALSE, 20 * sizeof(float),
                              reinterpret_cast<void*>(static_cast<std::uintptr_t>(a * 4 * sizeof(float))));
        glVertexAttribDivisor(2 + a, 1);
    }
    glBindVertexArray(0);
}

int SceneRenderer::drawBatch(Mesh mesh, const std::vector<float>& data) {
    if (data.empty()) return 0;
    MeshBuffers& m = meshes_[static_cast<std::size_t>(mesh)];
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.instances);
    // Capacity counts floats and doubles on growth: 10 instances need 200 and reserve 400, so the
    // next reallocation comes past 20 instances. The buffer keeps its name, so the attribute
    // pointers stay valid.
    if (data.size() > m.capacity) {
        m.capacity = data.size() * 2;
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.capacity * sizeof(float)), nullptr, GL_STREAM_DRAW);
    }
    // Several batches in a frame can share a mesh and overwrite this buffer; GL runs commands in
    // order, so earlier draws still use their own data.
    glBufferSubData(GL_ARRAY_BUFFER, 0, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data());
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(data.size() / 20));
    return 1;
}

int SceneRenderer::draw(World& world, ScreenSize size, FrameStats& stats) {
    parts_.clear();
    // Emptied, not dropped: the buffers are reused frame after frame.
    for (auto& [key, list] : opaque_) list.clear();
    // Keys stay in the maps too; a batch unused this frame is an empty list, which drawBatch skips
    // without counting a call.
    for (auto& [key, list] : clear_) list.clear();
    int objects = 0;
    const Eye eye = currentEye();
    if (eye.drawsScene) forEachShown(world, [&](GameObject& o) {
        const std::size_t before = parts_.size();
        partsOf(o, parts_);
        // Objects that added no part aren't counted.
        if (parts_.size() != before) ++objects;
    });
    for (const Part& p : parts_) {
        // A picture that can't be loaded reads as 0 and shares the batch of plain parts, drawn in
        // its colour alone.
        const GLuint texture = p.picture ? pictures_->file(*p.picture, "MeshRenderer") : 0;
        // Only the part's colour decides the pass; transparency inside a picture doesn't.
        auto& list = (p.color.a < 0.999f ? clear_ : opaque_)[{static_cast<int>(p.mesh), texture}];
        list.insert(list.end(), p.model.m.begin(), p.model.m.end());
        list.insert(list.end(), {p.color.r, p.color.g, p.color.b, p.color.a});
    }
    // A minimised window can have no height; the 1 avoids dividing by zero.
    const float aspect = static_cast<float>(size.width) / static_cast<float>(std::max(1, size.height));
    const Mat4 viewProjection = Mat4::perspective(eye.fieldOfView, aspect, 0.3f, 600) * Mat4::view(eye.position, eye.forward, eye.up);

    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    // The cylinder's two caps are wound the same way and a plane may be seen from below, so
    // culling would make some faces vanish.
    glDisable(GL_CULL_FACE);
    glDisable(GL_BLEND);
    glUseProgram(program_);
    // GL_FALSE means no transpose, as Mat4 is already column-major.
    glUniformMatrix4fv(viewProj_, 1, GL_FALSE, viewProjection.m.data());
    // The shader uses this vector as it is, so it must have unit length for the brightness to
    // hold.
    const Vec3 toLight = normalized({0.4f, 1.0f, -0.6f});
    glUniform3f(lightDir_, toLight.x, toLight.y, toLight.z);
    int calls = 0;
    // The `picture` sampler is never set and so keeps its default, unit 0, which must be the
    // active one for the binds below.
    glActiveTexture(GL_TEXTURE0);
    auto batches = [&](const std::map<std::pair<int, GLuint>, std::vector<float>>& lists) {
        for (const auto& [key, list] : lists) {
            glUniform1i(textured_, key.second != 0);
            glBindTexture(GL_TEXTURE_2D, key.second);
            calls += drawBatch(static_cast<Mesh>(key.first), list);
        }
    };
    batches(opaque_);
    // Zones after the solid world, blended, without writing depth so they never hide each other.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    batches(clear_);
    // Clearing the depth buffer obeys this mask; left off, a later clear would do nothing and old
    // depths would remain.
    glDepthMask(GL_TRUE);
    glBindVertexArray(0);
    glDisable(GL_DEPTH_TEST);
    stats.sceneDrawCalls = calls;
    stats.sceneParts = static_cast<int>(parts_.size());
    stats.sceneObjects = objects;
    // eye.camera is null when the default eye was used.
    stats.camera = Ref<Component>(eye.camera);
    return calls;
}

}  // namespace engine
