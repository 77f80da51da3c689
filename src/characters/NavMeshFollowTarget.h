#pragma once
// A follower that, each time it is enabled, is put at its spawn point half a second later and then
// walks over the navigation mesh to its target point, facing the player; it walks ("Forward" 0.5)
// until its agent is within its stopping distance, then stands.
#include "platform/animation/Animator.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/navigation/NavMeshAgent.h"

class NavMeshFollowTarget : public engine::Component {
    TRELLIS_CLASS(NavMeshFollowTarget)
public:
    engine::Ref<engine::GameObject> instantiateTransform;
    engine::Ref<engine::GameObject> targetTransform;
    float rotatingSpeed = 2;  // radians per second
    bool isFollowing = false;

    void onEnable() override;
    void update() override;

    void setTransform(float time) { invoke("setTransform", time); }
    void setTransform();
    void startWalking();
    void stopWalking();
};
