/*
 * Registers the note's text as a field and adds no behaviour.
 */
#include "ui/screen/Comment.h"

namespace Trellis::Utilities {

TRELLIS_REGISTER(Comment)
void Comment::bind(engine::ClassBuilder<Comment>& b) { b.field("text", &Comment::text); }

}  // namespace Trellis::Utilities
