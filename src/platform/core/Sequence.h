#pragma once
// A scripted sequence the player only watches — a chat between its lines, a line being typed and
// the pause after it, an opening tour without a skip button. The routine that plays it holds a
// PlayingSequence for as long as it runs; drivers that wait for the game to need the player (the
// interactive prompt) keep the clock running while any is held, since a still screen between two
// lines is not yet the player's turn.
//
// The count belongs to the engine current when the mark was made, and the mark shares it, so a
// routine frame that goes after its engine's slots (or after another engine became current)
// still gives back to the right count and never to freed memory.
#include <memory>

#include "platform/core/Context.h"

namespace engine {

class PlayingSequence {
public:
    PlayingSequence() : count_(perEngine<Count>().value) { ++*count_; }
    ~PlayingSequence() { --*count_; }
    PlayingSequence(const PlayingSequence&) = delete;
    PlayingSequence& operator=(const PlayingSequence&) = delete;

    // How many sequences the current engine is playing.
    static int playing() { return *perEngine<Count>().value; }

private:
    struct Count {
        std::shared_ptr<int> value = std::make_shared<int>(0);
    };
    std::shared_ptr<int> count_;
};

}  // namespace engine
