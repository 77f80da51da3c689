/*
 * Fills the result caption once at start from the static level status of the game controller; any
 * status other than Successful shows the fail text.
 */
#include "levelplay/LevelResultCaption.h"

#include "levelplay/GameController.h"

TRELLIS_REGISTER(LevelResultCaption)
void LevelResultCaption::bind(engine::ClassBuilder<LevelResultCaption>& b) {
    b.field("caption", &LevelResultCaption::caption)
        .field("successText", &LevelResultCaption::successText)
        .field("failText", &LevelResultCaption::failText);
}

void LevelResultCaption::start() {
    if (!caption) return;
    caption->SetText(GameController::levelCompleteStatus == LevelCompleteStatus::Successful ? successText : failText);
}
