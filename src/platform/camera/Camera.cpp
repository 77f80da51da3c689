#include "platform/camera/Camera.h"

#include "platform/core/Context.h"
#include "platform/core/World.h"

namespace engine {

TRELLIS_REGISTER(Camera)
void Camera::bind(ClassBuilder<Camera>& b) {
    b.field("cullingMask", &Camera::cullingMask).field("fieldOfView", &Camera::fieldOfView).field("depth", &Camera::depth);
    b.op("SetCullingMask", &Camera::SetCullingMask);
}

Camera* Camera::main() {
    for (GameObject* o : world().findAllWithTag("MainCamera"))
        if (auto* camera = o->getComponent<Camera>(); camera && camera->isActiveAndEnabled()) return camera;
    return nullptr;
}

void Camera::onEnable() { liveSince_ = time().frameCount; }

Camera* Camera::current() {
    Camera* best = nullptr;
    // In the order the objects were made, so on a tie the later one takes the view.
    for (Camera* c : world().findObjectsOfType<Camera>()) {
        if (!c->isActiveAndEnabled()) continue;
        if (!best || c->depth > best->depth || (c->depth == best->depth && c->liveSince_ >= best->liveSince_)) best = c;
    }
    return best;
}

}  // namespace engine
