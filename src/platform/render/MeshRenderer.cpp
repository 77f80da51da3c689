/*
 * Registers a renderer's shape, colour, size, centre and picture as named fields, and its on/off
 * switch as an operation.
 */
#include "platform/render/MeshRenderer.h"

namespace engine {

TRELLIS_REGISTER(MeshRenderer)
void MeshRenderer::bind(ClassBuilder<MeshRenderer>& b) {
    b.field("shape", &MeshRenderer::shape)
        .field("color", &MeshRenderer::color)
        .field("size", &MeshRenderer::size)
        .field("center", &MeshRenderer::center)
        .field("picture", &MeshRenderer::picture);
    b.op("SetEnabled", &MeshRenderer::SetEnabled);
}

}  // namespace engine
