#pragma once
// The consent gate: asks the first network's consent service whether a privacy-consent form must
// be shown in the player's region, shows it when required, and starts the first network's SDK once
// ads may be requested. Runs once, before its first frame; keeps no state of its own, so its
// answers still act after its scene has closed.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"

namespace Trellis {

class ConsentFormManager : public engine::Component {
    TRELLIS_CLASS(ConsentFormManager)
public:
    // The hashed id (32 hex digits) of the development device on which the debug geography (EEA)
    // applies; the service ignores it on every other device.
    std::string testDeviceHashedId = "33BE2250B43518CCDA7DE426D04EE231";

    void start() override;
    // Forgets the stored consent information; bound to a control, if anywhere.
    void Reset();
};

}  // namespace Trellis
