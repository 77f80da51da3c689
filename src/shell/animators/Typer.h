#pragma once
// A typewriter: reveals a sentence one character every characterTimeGap seconds of game time,
// then, NextSentenceTime seconds after the last one, runs OnTypeComplete.
//
// It sits in the shell, below the level-play and interface layers, because both type with it: the
// opening tours' captions (level play) and the chats (mini-games).
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/core/Routine.h"

namespace Trellis {

class Typer : public engine::Component {
    TRELLIS_CLASS(Typer)
public:
    float characterTimeGap = 0.04f;
    float NextSentenceTime = 0;
    std::string words;
    engine::ActionList OnTypeComplete;
    bool isTyping = false;

    // Remembers the sentence and starts typing it.
    void showObjective(std::string sentence);
    // The typing routine; a second one started while one runs types alongside it.
    engine::Routine WriteText(std::string sentence);
    // Starts WriteText (what scene actions call by that name).
    void startWriteText(std::string sentence);
};

}  // namespace Trellis
