/*
 * Exposes the component's tag strings to the engine by name. They have no defaults in code, so a
 * tag that isn't filled in stays empty. A new tag needs an entry here besides its declaration.
 */
#include "shell/settings/TagsDefiner.h"

TRELLIS_REGISTER(TagsDefiner)
void TagsDefiner::bind(engine::ClassBuilder<TagsDefiner>& b) {
    b.field("playerTag", &TagsDefiner::playerTag)
        .field("enemyTag", &TagsDefiner::enemyTag)
        .field("cloneStudentTag", &TagsDefiner::cloneStudentTag)
        .field("characterTransformsTag", &TagsDefiner::characterTransformsTag)
        .field("friendTag", &TagsDefiner::friendTag)
        .field("guardTag", &TagsDefiner::guardTag)
        .field("cameraTag", &TagsDefiner::cameraTag)
        .field("slingTargetTag", &TagsDefiner::slingTargetTag)
        .field("charactersCloneTag", &TagsDefiner::charactersCloneTag)
        .field("teacherTag", &TagsDefiner::teacherTag);
}
