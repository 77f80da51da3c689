#pragma once
// A polyline (the navigation line to the next target). Headless it is its points and width.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Registry.h"

namespace engine {

class LineRenderer : public Component {
    TRELLIS_CLASS(LineRenderer)
public:
    std::vector<Vec3> positions;
    float width = 0.1f;
    bool useWorldSpace = true;

    int positionCount() const { return static_cast<int>(positions.size()); }
    // Keeps the first points; new ones start at the origin. A negative count means 0.
    void setPositionCount(int count);
    // An index outside 0..positionCount-1 is a logged error naming the object, and nothing changes.
    void setPosition(int index, Vec3 position);
    Vec3 getPosition(int index) const;  // outside the range: logged error, the origin
    void setPositions(const std::vector<Vec3>& points) { positions = points; }

    void SetPositionCount(int count) { setPositionCount(count); }
    void SetEnabled(bool on) { setEnabled(on); }

private:
    bool inRange(int index, const char* what) const;
};

}  // namespace engine
