#include "promotion/PersistentPromotionGroup.h"

#include "platform/runtime/Engine.h"

TRELLIS_REGISTER(PersistentPromotionGroup)
void PersistentPromotionGroup::bind(engine::ClassBuilder<PersistentPromotionGroup>&) {}

namespace {
struct Kept {
    engine::Ref<PersistentPromotionGroup> group;
};
}  // namespace

void PersistentPromotionGroup::start() {
    Kept& kept = engine::perEngine<Kept>();
    if (kept.group && kept.group.get() != this) {
        engine::world().destroy(gameObject());
        return;
    }
    kept.group = this;
    engine::world().dontDestroyOnLoad(gameObject());
}
