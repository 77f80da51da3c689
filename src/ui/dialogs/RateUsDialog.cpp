/*
 * Keeps a persistent win and loss tally and opens the rate dialog from it. Callers reach it
 * through the counter port, provided in awake and withdrawn in onDestroy. Each call reads the
 * stored value afresh, so a value written by the dialog's own buttons counts at once.
 */
#include "ui/dialogs/RateUsDialog.h"

#include <climits>

#include "platform/runtime/Engine.h"
#include "ports/Port.h"
#include "shell/settings/PrefsConstants.h"

namespace Trellis {

TRELLIS_REGISTER(RateUsDialog)
void RateUsDialog::bind(engine::ClassBuilder<RateUsDialog>& b) {
    b.field("rateUsDialogPrefab", &RateUsDialog::rateUsDialogPrefab).field("rateUsDialog", &RateUsDialog::rateUsDialog);
    b.op("addRateUsCount", &RateUsDialog::addRateUsCount).op("subtractRateUsCount", &RateUsDialog::subtractRateUsCount);
}

void RateUsDialog::awake() {
    Instance = this;
    ports::provide<ports::RateUsCounter>(this);
}

void RateUsDialog::onDestroy() { ports::withdraw<ports::RateUsCounter>(this); }

void RateUsDialog::addRateUsCount() {
    engine::Preferences& prefs = engine::prefs();
    const int old = readPref(PrefsConstants::RATE_US_DIALOG_COUNT);
    // Stays at INT_MAX, since adding one there would overflow a signed int.
    const int count = old == INT_MAX ? old : old + 1;
    prefs.setInt(PrefsConstants::RATE_US_DIALOG_COUNT, count);
    engine::log().info("Add Rate Us Count");
    // A stored 0 becomes 1 and stops here; a stored 1 becomes 2 and opens the dialog.
    if (count <= 1) return;
    if (rateUsDialogPrefab) rateUsDialog = engine::world().instantiate(*rateUsDialogPrefab);
    else engine::log().error("RateUsDialog: no rate dialog template on '" + gameObject()->path() + "'");
    // The count restarts even when the template is missing and only an error was logged.
    prefs.setInt(PrefsConstants::RATE_US_DIALOG_COUNT, 0);
}

void RateUsDialog::subtractRateUsCount() {
    engine::Preferences& prefs = engine::prefs();
    const int old = readPref(PrefsConstants::RATE_US_DIALOG_COUNT);
    prefs.setInt(PrefsConstants::RATE_US_DIALOG_COUNT, old == INT_MIN ? old : old - 1);
    engine::log().info("Subtract Rate Us Count");
}

}  // namespace Trellis
