#pragma once
// A note for the authors on a scene object; it does nothing at run time.
#include <string>

#include "platform/Component.h"
#include "platform/Registry.h"

namespace Trellis::Utilities {

class Comment : public engine::Component {
    TRELLIS_CLASS(Comment)
public:
    std::string text;
};

}  // namespace Trellis::Utilities
