/*
 * Runs a garage screen where the player pages through display vehicles, buys them or paint colours
 * with coins, and leaves for another scene. The start step hides the models, records their
 * original colours and shows entry 0; paging then keeps one selected index that showing, painting,
 * buying and leaving all work from. A purchase takes two steps: a request notes whether a vehicle
 * or a colour is wanted and opens a shared dialog, and the Yes handler checks, charges and
 * unlocks. Ownership is kept in preferences, with keys picked by position in the vehicle and
 * colour lists.
 */
#include "levelplay/GarageManager.h"

#include "levelplay/VehiclePaint.h"
#include "platform/runtime/Engine.h"
#include "platform/physics/Rigidbody.h"
#include "ports/Port.h"
#include "ports/Sounds.h"
#include "shell/flow/SceneObjects.h"
#include "shell/flow/ShellCalls.h"
#include "shell/progress/CoinManager.h"
#include "shell/progress/Wallet.h"
#include "shell/settings/GameSettings.h"
#include "shell/settings/PrefsConstants.h"

using Trellis::CoinManager;
using Trellis::GameSettings;
using Trellis::loadThroughLoadingScene;

using Trellis::PrefsConstants;
using Trellis::readPref;
using Trellis::setActive;
using Trellis::Wallet;
using Trellis::writePref;

void CarWithProperties::bind(engine::RecordBuilder<CarWithProperties>& b) {
    // The bound carOriginalColor is only a fallback: start() overwrites it with the model's own
    // paint colour when the model has a VehiclePaint.
    b.field("carModel", &CarWithProperties::carModel)
        .field("carOriginalColor", &CarWithProperties::carOriginalColor)
        .field("price", &CarWithProperties::price);
}

void ColorWithProperties::bind(engine::RecordBuilder<ColorWithProperties>& b) {
    b.field("colorImage", &ColorWithProperties::colorImage).field("price", &ColorWithProperties::price);
}

TRELLIS_REGISTER(GarageManager)
void GarageManager::bind(engine::ClassBuilder<GarageManager>& b) {
    b.field("carsArray", &GarageManager::carsArray)
        .field("selectedCarTransform", &GarageManager::selectedCarTransform)
        .field("totalCoinsText", &GarageManager::totalCoinsText)
        .field("nextScreenButton", &GarageManager::nextScreenButton)
        .field("purchaseBtn", &GarageManager::purchaseBtn)
        .field("purchaseDialog", &GarageManager::purchaseDialog)
        .field("notEnoughCoinsDialog", &GarageManager::notEnoughCoinsDialog)
        .field("purchaseConfirmationDialog", &GarageManager::purchaseConfirmationDialog)
        .field("showVehicleColors", &GarageManager::showVehicleColors)
        .field("colorsParent", &GarageManager::colorsParent)
        .field("colorsPurchaseDialog", &GarageManager::colorsPurchaseDialog)
        .field("colorsPurchaseBtnText", &GarageManager::colorsPurchaseBtnText)
        .field("colorWithProps", &GarageManager::colorWithProps);
    b.op("selectCarNextBtn", &GarageManager::selectCarNextBtn)
        .op("selectCarPrevBtn", &GarageManager::selectCarPrevBtn)
        .op("purchaseVehicle", &GarageManager::purchaseVehicle)
        .op("purchaseColor", &GarageManager::purchaseColor)
        .op("purchaseDialogYesBtn", &GarageManager::purchaseDialogYesBtn)
        .op("purchaseDialogNoBtn", &GarageManager::purchaseDialogNoBtn)
        .op("purchaseConfirmationDialogOkBtn", &GarageManager::purchaseConfirmationDialogOkBtn)
        .op("paintVehicle", &GarageManager::paintVehicle)
        .op("startLevelSelection", &GarageManager::startLevelSelection)
        .op("startGamePlay", &GarageManager::startGamePlay)
        .op("backToMainMenu", &GarageManager::backToMainMenu);
}

namespace {

// Gives null for a null object or too few children, so callers can pass an optional reference
// straight in and test just the result.
engine::GameObject* childAt(const engine::GameObject* o, std::size_t index) {
    return o && index < o->children().size() ? o->children()[index] : nullptr;
}

VehiclePaint* paintOf(const engine::Ref<engine::GameObject>& model) {
    return model ? model->getComponentInChildren<VehiclePaint>(true) : nullptr;
}

// The sound manager sits in a layer beside this one; without it the garage is silent.
void playButtonClick() { Trellis::playButtonClickSound(); }

void playSuccessfulEvent() {
    if (auto* sounds = ports::get<ports::Sounds>()) sounds->playSuccessfulEventSound();
}

}  // namespace

// The caption takes two lines: a price of 500 gives "Purchase", a line break, then "500$".
std::string GarageManager::priceCaption(int price) { return "Purchase\n" + std::to_string(price) + "$"; }

// Reads just the stored purchase flag. A free vehicle may have none, so callers test for price <=
// 0 first. The key goes by position, so reordering carsArray would hand saved purchases to
// different vehicles.
bool GarageManager::isVehicleOwned(int index) const {
    return readPref(PrefsConstants::UNLOCKED_VEHICLE.at(index)) == 1;
}

// Unlike isVehicleOwned, this includes the price test, so a free colour counts as owned without a
// stored flag. An index outside the list is reported as not owned, which is why
// purchaseDialogYesBtn checks validity separately.
bool GarageManager::isColorOwned(int index) const {
    if (!hasColor(index)) return false;
    return colorWithProps[index].price <= 0 ||
           readPref(PrefsConstants::VEHICLE_COLOR_PREF.at(index)) == 1;
}

// --- start ---

void GarageManager::start() {
    // Both buttons start hidden because showSelectedVehicle returns early when there are no
    // vehicles and would leave them as the scene had them.
    setActive(nextScreenButton, false);
    setActive(purchaseBtn, false);
    refreshCoins();
    for (std::size_t i = 0; i < carsArray.size(); ++i) {
        CarWithProperties& car = carsArray[i];
        // An entry without a model keeps its place in the list, since the indices select the
        // preference keys. It can still be paged to, with nothing displayed.
        if (!car.carModel) {
            engine::log().error("GarageManager: vehicle " + std::to_string(i) + " has no carModel; it is shown as nothing");
            continue;
        }
        car.carModel->setActive(false);
        // Display models stand still on their spot.
        if (auto* body = car.carModel->getComponent<engine::Rigidbody>()) {
            body->isKinematic = true;
            body->useGravity = false;
        }
        // The original colour must be read before anything is painted, because applyColor restores
        // it for colour 0. It is stored in the array entry itself, through the reference, so it
        // lasts while the player pages.
        if (VehiclePaint* paint = paintOf(car.carModel)) car.carOriginalColor = paint->color;
        else
            engine::log().error("GarageManager: vehicle " + std::to_string(i) + " ('" + car.carModel->path() +
                                "') has no VehiclePaint; colours can't be shown on it");
    }
    if (carsArray.empty()) engine::log().error("GarageManager: carsArray is empty; there is nothing to show");
    selectedCarIndex = 0;
    showSelectedVehicle();
    showColorSwatches();
}

void GarageManager::refreshCoins() {
    totalCoins = CoinManager::getTotalCoins();
    if (totalCoinsText) totalCoinsText->SetText(std::to_string(totalCoins));
}

// --- vehicles ---

void GarageManager::showSelectedVehicle() {
    if (carsArray.empty()) return;
    // This is a copy of the entry, refreshed on each showing; later changes to carsArray do not
    // reach it until the vehicle is shown again.
    selectedCarWithProps = carsArray[selectedCarIndex];
    if (engine::GameObject* model = selectedCarWithProps.carModel.get()) {
        // Without a selectedCarTransform the model is shown wherever it already stands.
        if (selectedCarTransform) {
            model->transform().setPosition(selectedCarTransform->transform().position());
            model->transform().setRotation(selectedCarTransform->transform().rotation());
        }
        model->setActive(true);
    }
    setActive(purchaseBtn, false);
    setActive(nextScreenButton, false);
    // Free or bought vehicles get the next-screen button and the rest get the purchase button.
    // Both were switched off just above, so the two never show together.
    if (selectedCarWithProps.price <= 0 || isVehicleOwned(selectedCarIndex)) {
        setActive(nextScreenButton, true);
        return;
    }
    engine::Text* caption = nullptr;
    if (engine::GameObject* label = childAt(purchaseBtn.get(), 0)) caption = label->getComponent<engine::Text>();
    if (caption) caption->SetText(priceCaption(selectedCarWithProps.price));
    else if (purchaseBtn) engine::log().error("GarageManager: purchaseBtn has no first child with a Text for the price");
    setActive(purchaseBtn, true);
}

// Moves the selection by one step and wraps at both ends. The old model is switched off before the
// index changes, because showSelectedVehicle only switches the new one on.
void GarageManager::page(int step) {
    if (carsArray.empty()) return;
    setActive(carsArray[selectedCarIndex].carModel, false);
    const int count = static_cast<int>(carsArray.size());
    // Adding count keeps the left side of % from going negative for a step of -1: with 5 vehicles,
    // going back from 0 gives (0 - 1 + 5) % 5 = 4, and going on from 4 gives (4 + 1 + 5) % 5 = 0.
    selectedCarIndex = (selectedCarIndex + step + count) % count;
    showSelectedVehicle();
    playButtonClick();
}

void GarageManager::selectCarNextBtn() { page(+1); }
void GarageManager::selectCarPrevBtn() { page(-1); }

// --- colours ---

void GarageManager::showColorSwatches() {
    if (!showVehicleColors) {
        setActive(colorsParent, false);
        return;
    }
    setActive(colorsParent, true);
    for (std::size_t i = 0; i < colorWithProps.size(); ++i) {
        const ColorWithProperties& swatch = colorWithProps[i];
        const engine::GameObject* o = swatch.colorImage ? swatch.colorImage->gameObject() : nullptr;
        // The order of the swatch's children matters: child 0 is the selection marker and child 1
        // the price tag. applyColor and completeColorPurchase rely on the same positions.
        engine::GameObject* marker = childAt(o, 0);
        engine::GameObject* tag = childAt(o, 1);
        engine::Text* price = tag ? tag->getComponentInChildren<engine::Text>(true) : nullptr;
        if (!marker || !price) {
            engine::log().error("GarageManager: colour " + std::to_string(i) +
                                " needs a swatch image with a selection marker and a price tag with a Text");
            continue;
        }
        // No colour is marked as selected until applyColor runs; the vehicle starts in its own
        // paint.
        marker->setActive(false);
        price->SetText(std::to_string(swatch.price));
        tag->setActive(!isColorOwned(static_cast<int>(i)));
    }
}

void GarageManager::paintVehicle(int index) {
    if (!hasColor(index)) {
        engine::log().error("GarageManager: paintVehicle(" + std::to_string(index) + ") names none of the " +
                            std::to_string(colorWithProps.size()) + " colours");
        return;
    }
    // The index is remembered even when the colour is not owned yet, because the purchase steps
    // that follow take no index and work from this field.
    selectedColorIndex = index;
    // Free colours (price 0 or less) paint at once, as owned ones do.
    if (isColorOwned(index)) {
        applyColor();
        return;
    }
    if (colorsPurchaseBtnText) colorsPurchaseBtnText->SetText(priceCaption(colorWithProps[index].price));
    setActive(colorsPurchaseDialog, true);
}

// Paints the vehicle on display and moves the selection marker. It does not check ownership;
// callers reach it only with a colour that is owned or has just been bought.
void GarageManager::applyColor() {
    if (!hasColor(selectedColorIndex) || carsArray.empty()) return;
    const CarWithProperties& car = carsArray[selectedCarIndex];
    const ColorWithProperties& swatch = colorWithProps[selectedColorIndex];
    if (VehiclePaint* paint = paintOf(car.carModel)) {
        // Colour 0 stands for the vehicle's original paint, so the colour of its swatch image is
        // not used. The other entries copy the colour of their swatch image.
        if (selectedColorIndex == 0) paint->color = car.carOriginalColor;
        else if (swatch.colorImage) paint->color = swatch.colorImage->color;
    }
    for (std::size_t i = 0; i < colorWithProps.size(); ++i) {
        const auto& image = colorWithProps[i].colorImage;
        if (engine::GameObject* marker = childAt(image ? image->gameObject() : nullptr, 0))
            marker->setActive(static_cast<int>(i) == selectedColorIndex);
    }
}

// --- buying ---

void GarageManager::purchaseVehicle() {
    // Both kinds of purchase share purchaseDialog, so this field is what tells
    // purchaseDialogYesBtn which one was asked for. It has to be set before the player can answer.
    purchasingObject = PurchasingObject::Vehicle;
    setActive(purchaseDialog, true);
    playButtonClick();
}

void GarageManager::purchaseColor() {
    purchasingObject = PurchasingObject::Color;
    setActive(purchaseDialog, true);
    setActive(colorsPurchaseDialog, false);
}

void GarageManager::purchaseDialogYesBtn() {
    setActive(purchaseDialog, false);
    const bool forColor = purchasingObject == PurchasingObject::Color;
    // Nothing to buy (a colour never offered, no vehicles) or already owned: no coins change hands.
    const bool valid = forColor ? hasColor(selectedColorIndex) : !carsArray.empty();
    // isColorOwned does its own range check, while the vehicle side needs `valid` first so that an
    // empty carsArray is not indexed.
    const bool owned = forColor ? isColorOwned(selectedColorIndex)
                                : valid && (carsArray[selectedCarIndex].price <= 0 || isVehicleOwned(selectedCarIndex));
    if (!valid || owned) {
        // For something already owned, Yes just brings the screen up to date: the colour is
        // applied, or the vehicle's buttons are set again.
        if (valid) forColor ? applyColor() : showSelectedVehicle();
        playButtonClick();
        return;
    }
    // The price is above zero from here on, since anything priced 0 or less counted as owned
    // above.
    const int price = forColor ? colorWithProps[selectedColorIndex].price : carsArray[selectedCarIndex].price;
    if (CoinManager::hasCoins(price, false)) {
        setActive(purchaseConfirmationDialog, true);
        spendCoins(price);
        forColor ? completeColorPurchase() : completeVehiclePurchase();
    } else {
        setActive(notEnoughCoinsDialog, true);
    }
    playButtonClick();
}

// Does not check the balance itself; purchaseDialogYesBtn calls it only after hasCoins has
// accepted the price.
void GarageManager::spendCoins(int price) {
    // The coin manager's texts follow the wallet; a scene without one is charged all the same.
    if (CoinManager* coins = CoinManager::Instance.get()) coins->RemoveCoins(price);
    else Wallet::spend(price);
    // The balance shown at start would be stale now.
    refreshCoins();
}

// Stores the flag that isVehicleOwned looks for and swaps the two buttons directly, giving the
// same state showSelectedVehicle would produce for an owned vehicle.
void GarageManager::completeVehiclePurchase() {
    writePref(PrefsConstants::UNLOCKED_VEHICLE.at(selectedCarIndex), 1);
    setActive(nextScreenButton, true);
    setActive(purchaseBtn, false);
    playSuccessfulEvent();
}

// Stores the flag first, so isColorOwned holds from then on, hides the price tag, and finally
// paints the displayed vehicle with the colour just bought.
void GarageManager::completeColorPurchase() {
    writePref(PrefsConstants::VEHICLE_COLOR_PREF.at(selectedColorIndex), 1);
    setActive(colorsPurchaseDialog, false);
    const auto& image = colorWithProps[selectedColorIndex].colorImage;
    if (engine::GameObject* tag = childAt(image ? image->gameObject() : nullptr, 1)) tag->setActive(false);
    playSuccessfulEvent();
    applyColor();
}

// Only closes the dialog. The selected vehicle and colour stay as they were and no coins are
// taken.
void GarageManager::purchaseDialogNoBtn() {
    setActive(purchaseDialog, false);
    playButtonClick();
}

void GarageManager::purchaseConfirmationDialogOkBtn() {
    setActive(purchaseConfirmationDialog, false);
    playButtonClick();
}

// --- leaving ---

void GarageManager::startLevelSelection() {
    playButtonClick();
    // The choice is saved as a position in carsArray, and before the scene load is requested, so
    // that it is already stored when the next scene starts.
    writePref(PrefsConstants::SELECTED_VEHICLE, selectedCarIndex);
    loadThroughLoadingScene(PrefsConstants::LEVEL_SELECTION_SCENE_NAME());
}

void GarageManager::startGamePlay() {
    writePref(PrefsConstants::SELECTED_VEHICLE, selectedCarIndex);
    loadThroughLoadingScene(PrefsConstants::GAMEPLAY_SCENE_NAME());
    playButtonClick();
}

// Saves no vehicle choice, unlike the other two ways out, so the previously stored selection stays
// in force.
void GarageManager::backToMainMenu() {
    loadThroughLoadingScene(PrefsConstants::MAIN_MENU_SCENE_NAME());
    playButtonClick();
}
