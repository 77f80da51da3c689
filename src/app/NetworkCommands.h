#pragma once
// The script command that fixes the device's network reachability (or gives it back to the
// operating system); its table entry is in Commands.cpp.
#include "app/Script.h"

namespace app {

Action network(Args& a);

}  // namespace app
