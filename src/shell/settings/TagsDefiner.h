#pragma once
// The object tags of the gameplay scene, entered in the scene; other components compare and
// search tags through this table instead of literals.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

class TagsDefiner : public engine::Component {
    TRELLIS_CLASS(TagsDefiner)
public:
    // The newest instance; reads as null once its scene is gone.
    static inline engine::Ref<TagsDefiner> Instance;

    std::string playerTag, enemyTag, cloneStudentTag, characterTransformsTag, friendTag, guardTag, cameraTag,
        slingTargetTag, charactersCloneTag, teacherTag;

    void awake() override { Instance = this; }
};
