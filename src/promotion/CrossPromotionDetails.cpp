/*
 * Holds the chances that steer the promotions and answers whether a box or custom promotion should
 * be forced now. apply() overwrites the chances from a data record, and the two tests read them at
 * each call, so new values count from the next question on.
 */
#include "promotion/CrossPromotionDetails.h"

#include "promotion/PromoDataHandler.h"

TRELLIS_REGISTER(CrossPromotionDetails)
void CrossPromotionDetails::bind(engine::ClassBuilder<CrossPromotionDetails>& b) {
    b.field("account_Name", &CrossPromotionDetails::account_Name)
        .field("age_Group", &CrossPromotionDetails::age_Group)
        .field("BoxCPProbability", &CrossPromotionDetails::BoxCPProbability)
        .field("CustomCPProbability", &CrossPromotionDetails::CustomCPProbability)
        .field("StarredGamesProbability", &CrossPromotionDetails::StarredGamesProbability)
        .field("AdmobIntersProbability", &CrossPromotionDetails::AdmobIntersProbability)
        .field("VideoPhotoProbability", &CrossPromotionDetails::VideoPhotoProbability)
        .field("kestrelLinkRoot", &CrossPromotionDetails::kestrelLinkRoot)
        .field("marlowLinkRoot", &CrossPromotionDetails::marlowLinkRoot);
}

// The first stays: a second one comes only with the start-up scene opened again, whose group is
// destroyed before its first frame (a newest Instance would then read as none).
void CrossPromotionDetails::awake() {
    if (!Instance) Instance = this;
}

void CrossPromotionDetails::onDestroy() {
    // A later copy being destroyed leaves the first one's Instance in place.
    if (Instance.get() == this) Instance = nullptr;
}

// Replaces the five chances only; the account name, age group and link roots keep their values.
void CrossPromotionDetails::apply(const CPDataDetails& d) {
    BoxCPProbability = d.BoxCPProbability;
    CustomCPProbability = d.CustomCPProbability;
    StarredGamesProbability = d.StarredGamesProbability;
    AdmobIntersProbability = d.AdmobIntersProbability;
    VideoPhotoProbability = d.VideoPhotoProbability;
}

bool CrossPromotionDetails::isToShowForceBoxCP() const {
    auto* data = PromoDataHandler::Instance.get();
    // Media is checked before the chance, so without a data handler or box media the answer is
    // false however high BoxCPProbability is.
    if (!data || !data->IsAnyMediaAvailabe(Cross_Promo_Type::Box, false)) return false;
    return probabilityTest(BoxCPProbability);
}

// The same order of tests as for the box, but with the custom list and its own chance, so one kind
// can be forced while the other has no media.
bool CrossPromotionDetails::isToShowForceCustomCP() const {
    auto* data = PromoDataHandler::Instance.get();
    if (!data || !data->IsAnyMediaAvailabe(Cross_Promo_Type::Custom, false)) return false;
    return probabilityTest(CustomCPProbability);
}
