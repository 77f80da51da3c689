#include "ads/PersistentAdsGroup.h"

#include "platform/runtime/Engine.h"

namespace Trellis {

TRELLIS_REGISTER(PersistentAdsGroup)
void PersistentAdsGroup::bind(engine::ClassBuilder<PersistentAdsGroup>&) {}

namespace {
// The kept group of the current engine; reads null once its object is gone.
struct Kept {
    engine::Ref<PersistentAdsGroup> group;
};
}  // namespace

void PersistentAdsGroup::start() {
    Kept& kept = engine::perEngine<Kept>();
    if (kept.group && kept.group.get() != this) {
        engine::world().destroy(gameObject());
        return;
    }
    kept.group = this;
    engine::world().dontDestroyOnLoad(gameObject());
}

}  // namespace Trellis
