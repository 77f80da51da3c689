#pragma once
// The promotion loader. When created it waits for a connection (looking every 5 s of real time),
// then fetches the probability file and the three lists (box, interstitial, custom) of the
// configured account and audience, each retried every 10 s while the host can't be reached or
// answers an error. A list is read once: the game's own record is dropped, the starred positions
// of the final list noted, and the media cache handed the type. A body that is no usable list
// (bad JSON, no "CrossPromoUnits") leaves that type without data for the run, said in the log.
// Until a type's list is loaded every query about it answers no.
#include <array>
#include <functional>
#include <optional>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "promotion/PromotionTypes.h"

class PromoDataHandler : public engine::Component {
    TRELLIS_CLASS(PromoDataHandler)
public:
    using InternetFoundFunctions = std::function<void()>;
    static inline engine::Ref<PromoDataHandler> Instance;

    std::array<std::optional<PromoTypeDetail>, 3> promoTypeDetails;

    void awake() override;
    void onDestroy() override;

    PromoTypeDetail* GetPromoTypeDetail(Cross_Promo_Type type);
    // The loaded list of the type, or null.
    std::vector<CrossPromoUnit>* units(Cross_Promo_Type type);
    CrossPromoUnit* unitAt(Cross_Promo_Type type, int position);

    static Media_Type_Availabilty GetMediaAvailbility(const CrossPromoUnit& unit);
    static Ad_Style GetAdStyleAvailbility(const CrossPromoUnit& unit);
    static void SetMediaAvailability(CrossPromoUnit& unit);
    static void SetAdStyleAvailability(CrossPromoUnit& unit);
    static bool IsMediaStatusReady(Media_Status status) { return status == Media_Status::Doanload_Completed; }
    bool IsIndexReady(Cross_Promo_Type type, Cross_Promo_Media_Type mediaType, int position, Ad_Style style);
    engine::Sprite* GetSpriteFromIndex(Cross_Promo_Type type, int position, Ad_Style style);
    bool IsAnyMediaAvailabe(Cross_Promo_Type type, bool isToCheckStarredGamesOnly);
    bool IsAnyMediaAvailabe(Cross_Promo_Type type, int position);
    bool IsMediaAvailabeOfType(Cross_Promo_Type type, Media_Type_Availabilty requiredType, bool isToCheckStarredGamesOnly);

    // Whether the connection has been found and fetching started.
    bool isFetching() const { return fetching_; }
    bool probabilitiesRead() const { return probabilitiesRead_; }

private:
    bool fetching_ = false;
    bool probabilitiesRead_ = false;
    engine::Routine waitForConnection(InternetFoundFunctions found);
    void startFetching();
    engine::Routine probabilityRoutine(double delay);
    engine::Routine listRoutine(Cross_Promo_Type type, double delay);
    void loaded(Cross_Promo_Type type, std::vector<CrossPromoUnit> list);
};
