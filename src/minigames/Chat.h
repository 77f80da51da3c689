#pragma once
// One scripted text: its sentences, typed one after another by the ChatHandler, and what happens
// a set time after the last one. `Index` is the next sentence; it goes back to 0 when the chat ends,
// so a chat started again before its end goes on where it stood.
#include <string>
#include <vector>

#include "levelplay/TimedEvent.h"
#include "platform/core/Component.h"
#include "platform/core/Registry.h"

class Chat : public engine::Component {
    TRELLIS_CLASS(Chat)
public:
    std::vector<std::string> Sentences;
    TimedEvent ChatCompleteEvent;
    int Index = 0;
};
