#pragma once
// A note for the authors on a scene object; it does nothing at run time.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace Trellis::Utilities {

class Comment : public engine::Component {
    TRELLIS_CLASS(Comment)
public:
    std::string text;
};

}  // namespace Trellis::Utilities
