#pragma once
// The script commands that steer the simulated ad networks and consent service, and the
// application's background and foreground; their table entries are in Commands.cpp.
#include "app/Script.h"

namespace app {

Action adsFill(Args& a, bool fill);
Action adsLatency(Args& a);
Action adsFailOpen(Args& a, bool fail);
Action adsPlayer(Args& a);
Action adsExpire(Args& a);
Action adsFinish(Args& a, bool watched);
Action consentRegion(Args& a);
Action consentForm(Args& a);
Action consentAnswer(Args& a);
Action consentUpdate(Args& a);
Action appState(Args& a, bool background);
Action expectAdOnScreen(Args& a);
Action expectNoAdOnScreen(Args& a);

}  // namespace app
