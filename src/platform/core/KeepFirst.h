#pragma once
// Long-lived groups that a start-up scene brings (the ad object, the promotion object) are kept
// across scene loads; when that scene opens again, its new copy must not serve beside the first.
#include "platform/core/Component.h"
#include "platform/core/Context.h"
#include "platform/core/GameObject.h"
#include "platform/core/Object.h"
#include "platform/core/World.h"

namespace engine {

// Keeps `self`'s object across scene loads if it is the first T of this engine still alive, and
// returns true; a later T destroys its own object and returns false. Call it from `start`: keeping
// moves the object to the kept scene, which must not happen while its own scene is being switched on.
template <class T>
bool keepFirstAcrossScenes(T& self) {
    struct Kept {
        Ref<T> first;  // reads null once its object is gone
    };
    Kept& kept = perEngine<Kept>();
    if (kept.first && kept.first.get() != &self) {
        world().destroy(self.gameObject());
        return false;
    }
    kept.first = &self;
    world().dontDestroyOnLoad(self.gameObject());
    return true;
}

}  // namespace engine
