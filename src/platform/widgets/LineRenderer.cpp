/*
 * Keeps a polyline's points in one vector whose size is the position count. Access by index goes
 * through a shared range check that logs a bad index instead of touching the vector.
 */
#include "platform/widgets/LineRenderer.h"

#include <string>

#include "platform/core/Context.h"

namespace engine {

TRELLIS_REGISTER(LineRenderer)
void LineRenderer::bind(ClassBuilder<LineRenderer>& b) {
    b.field("positions", &LineRenderer::positions)
        .field("width", &LineRenderer::width)
        .field("useWorldSpace", &LineRenderer::useWorldSpace);
    b.op("SetPositionCount", &LineRenderer::SetPositionCount).op("SetEnabled", &LineRenderer::SetEnabled);
    b.getter("positionCount", &LineRenderer::positionCount);
}

// The sign is tested before the cast, since a negative count would become a huge size_t.
void LineRenderer::setPositionCount(int count) { positions.resize(count > 0 ? static_cast<std::size_t>(count) : 0); }

// Compares as signed int, so callers may cast to size_t once this returns true.
bool LineRenderer::inRange(int index, const char* what) const {
    if (index >= 0 && index < positionCount()) return true;
    // For an empty line the range in the message reads 0..-1.
    log().error("LineRenderer on '" + (gameObject() ? gameObject()->path() : std::string("?")) + "': " + what +
                " index " + std::to_string(index) + " is outside 0.." + std::to_string(positionCount() - 1));
    return false;
}

void LineRenderer::setPosition(int index, Vec3 position) {
    if (inRange(index, "setPosition")) positions[static_cast<std::size_t>(index)] = position;
}

Vec3 LineRenderer::getPosition(int index) const {
    return inRange(index, "getPosition") ? positions[static_cast<std::size_t>(index)] : Vec3{};
}

}  // namespace engine
