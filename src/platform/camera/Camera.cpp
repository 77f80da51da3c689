#include "platform/camera/Camera.h"

#include "platform/core/Context.h"
#include "platform/core/World.h"

namespace engine {

TRELLIS_REGISTER(Camera)
void Camera::bind(ClassBuilder<Camera>& b) {
    b.field("cullingMask", &Camera::cullingMask).field("fieldOfView", &Camera::fieldOfView);
    b.op("SetCullingMask", &Camera::SetCullingMask);
}

Camera* Camera::main() {
    for (GameObject* o : world().findAllWithTag("MainCamera"))
        if (auto* camera = o->getComponent<Camera>(); camera && camera->isActiveAndEnabled()) return camera;
    return nullptr;
}

}  // namespace engine
