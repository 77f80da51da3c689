/*
 * Loads the promotion data and answers questions about it. awake() starts a wait for the
 * connection, which leads to four independent routines: one for the probabilities and one per list
 * type. Each list ends in loaded(), which filters it, notes its starred positions, stores it and
 * starts the media scan. The queries all go through GetPromoTypeDetail(), so a type without a list
 * gives null or false. Readiness comes from the media statuses kept in the units, and the two
 * summary fields derived from them must be refreshed whenever a status changes.
 */
#include "promotion/PromoDataHandler.h"

#include <algorithm>
#include <memory>

#include "platform/net/NetworkStatus.h"
#include "platform/runtime/Engine.h"
#include "promotion/CrossPromotionDetails.h"
#include "promotion/PromoFetch.h"
#include "promotion/PromoMediaDownloadHandler.h"

namespace {
constexpr double kConnectionPoll = 5;   // seconds of real time between two connectivity looks
constexpr double kRetry = 10;           // seconds of real time before a failed fetch is asked again
constexpr double kFirstDelay = 0.01;
}  // namespace

TRELLIS_REGISTER(PromoDataHandler)
void PromoDataHandler::bind(engine::ClassBuilder<PromoDataHandler>& b) {
    b.getter("isFetching", &PromoDataHandler::isFetching).getter("probabilitiesRead", &PromoDataHandler::probabilitiesRead);
}

void PromoDataHandler::awake() {
    // A second loader (the start-up scene opened again) leaves the first in charge; its group
    // destroys it before its first frame.
    if (Instance) return;
    Instance = this;
    for (auto& slot : promoTypeDetails) slot.reset();
    startRoutine(waitForConnection([this] { startFetching(); }));
}

void PromoDataHandler::onDestroy() {
    // A second loader never took Instance, so its destruction leaves the first one reachable.
    if (Instance.get() == this) Instance = nullptr;
}

// With a connection at the first look there is no wait at all, and found() is called straight
// away.
engine::Routine PromoDataHandler::waitForConnection(InternetFoundFunctions found) {
    while (!engine::networkStatus().isReachable()) co_await engine::WaitForSecondsRealtime{kConnectionPoll};
    found();
}

void PromoDataHandler::startFetching() {
    // Nothing sets this back, so isFetching() means that fetching has begun, not that a request is
    // still running.
    fetching_ = true;
    engine::log().info("Promotion: connection found; fetching the lists");
    startRoutine(probabilityRoutine(kFirstDelay));
    for (Cross_Promo_Type type : kPromoTypes) {
        PromoTypeDetail detail;
        detail.crossPromoType = type;
        // The slot exists from here on but has no units yet, so GetPromoTypeDetail() still returns
        // null for it until loaded() fills them in.
        promoTypeDetails[static_cast<int>(type)] = std::move(detail);
        startRoutine(listRoutine(type, kFirstDelay));
    }
}

engine::Routine PromoDataHandler::probabilityRoutine(double delay) {
    for (;;) {
        co_await engine::WaitForSecondsRealtime{delay};
        // Only the first pass uses the short delay; every `continue` below leads to a 10 s wait, a
        // missing settings component included.
        delay = kRetry;
        const auto* details = CrossPromotionDetails::Instance.get();
        if (!details) {
            engine::log().error("Promotion: no CrossPromotionDetails; the probability file waits");
            continue;
        }
        const std::string url = probabilityAddress(details->linkRoot(), details->account_Name);
        auto fetch = std::make_unique<promotion::Fetch>(url);
        // The request's callback holds the address of the Fetch, so the object has to stay alive
        // in this routine until done() is true.
        co_await engine::WaitUntil{[&fetch] { return fetch->done(); }};
        if (!fetch->result().ok) {
            engine::log().error("Promotion: probability file " + url + ": " + fetch->result().error + "; again in 10 s");
            continue;
        }
        ProbabilityReadResult read = readCPDataDetails(fetch->result().body);
        // An unreadable probability file is asked for again, unlike an unreadable list, which ends
        // its routine.
        if (!read.details) {
            engine::log().error("Promotion: probability file " + url + ": " + read.error + "; again in 10 s");
            continue;
        }
        // Looked up afresh, because the settings component may have been destroyed during the wait
        // and `details` would then dangle.
        if (auto* live = CrossPromotionDetails::Instance.get()) live->apply(*read.details);
        probabilitiesRead_ = true;
        co_return;
    }
}

engine::Routine PromoDataHandler::listRoutine(Cross_Promo_Type type, double delay) {
    for (;;) {
        co_await engine::WaitForSecondsRealtime{delay};
        delay = kRetry;
        const auto* details = CrossPromotionDetails::Instance.get();
        if (!details) {
            engine::log().error("Promotion: no CrossPromotionDetails; the " + std::string(promoTypeName(type)) +
                                " list waits");
            continue;
        }
        // Built anew on each attempt, so a changed link root, account or audience counts from the
        // next retry.
        const std::string url = listAddress(details->linkRoot(), details->account_Name, details->age_Group, type);
        auto fetch = std::make_unique<promotion::Fetch>(url);
        co_await engine::WaitUntil{[&fetch] { return fetch->done(); }};
        if (!fetch->result().ok) {
            engine::log().error("Promotion: " + std::string(promoTypeName(type)) + " list " + url + ": " +
                                fetch->result().error + "; again in 10 s");
            continue;
        }
        ListReadResult read = readCrossPromoData(fetch->result().body, url);
        for (const std::string& warning : read.warnings) engine::log().error("Promotion: " + warning);
        if (!read.units) {
            engine::log().error("Promotion: " + read.error + "; no " + std::string(promoTypeName(type)) +
                                " promotions this run");
            co_return;
        }
        loaded(type, std::move(*read.units));
        co_return;
    }
}

void PromoDataHandler::loaded(Cross_Promo_Type type, std::vector<CrossPromoUnit> list) {
    const std::string& own = engine::app().identifier();
    // Records with an empty package name stay. This has to come before the starred positions are
    // noted: if the game itself is at 1 and a starred game at 2, the starred game ends up at 1.
    std::erase_if(list, [&own](const CrossPromoUnit& u) { return !u.PackageName.empty() && u.PackageName == own; });
    auto& slot = promoTypeDetails[static_cast<int>(type)];
    if (!slot) {
        slot.emplace();
        slot->crossPromoType = type;
    }
    // Holds positions, not copies: stars on the first and third games give {0, 2}. Reordering or
    // shortening the stored list later would make these point at the wrong units.
    slot->starredGamesIndexList.clear();
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].IsStarredGame) slot->starredGamesIndexList.push_back(static_cast<int>(i));
    engine::log().info("Promotion: " + std::string(promoTypeName(type)) + " list loaded: " +
                       std::to_string(list.size()) + " games");
    slot->crossPromoUnits = std::move(list);
    // Comes after the units are stored, since the scan reads them back through units() and stops
    // if there are none.
    if (auto* media = PromoMediaDownloadHandler::Instance.get()) media->SetData(type, kFirstDelay);
}

// --- queries ---

PromoTypeDetail* PromoDataHandler::GetPromoTypeDetail(Cross_Promo_Type type) {
    const int i = static_cast<int>(type);
    // The range check guards the array against a type value outside the three slots; after it,
    // both the slot and its units must be present, so callers may dereference crossPromoUnits
    // freely.
    if (i < 0 || i >= 3 || !promoTypeDetails[i] || !promoTypeDetails[i]->crossPromoUnits) return nullptr;
    return &*promoTypeDetails[i];
}

std::vector<CrossPromoUnit>* PromoDataHandler::units(Cross_Promo_Type type) {
    PromoTypeDetail* d = GetPromoTypeDetail(type);
    return d ? &*d->crossPromoUnits : nullptr;
}

CrossPromoUnit* PromoDataHandler::unitAt(Cross_Promo_Type type, int position) {
    auto* list = units(type);
    // Null covers a list not loaded, an empty list and a position outside it, so callers need just
    // one check.
    if (!list || position < 0 || position >= static_cast<int>(list->size())) return nullptr;
    return &(*list)[position];
}

Media_Type_Availabilty PromoDataHandler::GetMediaAvailbility(const CrossPromoUnit& u) {
    // Either picture is enough: a unit with only the admob-style picture and a video ready counts
    // as Both here, while its ad style is Admob_Style.
    const bool picture = IsMediaStatusReady(u.simple_photo_Status) || IsMediaStatusReady(u.admobStyle_photo_Status);
    const bool video = IsMediaStatusReady(u.video_Status);
    if (picture && video) return Media_Type_Availabilty::Both;
    if (picture) return Media_Type_Availabilty::Photo;
    if (video) return Media_Type_Availabilty::Video;
    return Media_Type_Availabilty::None;
}

Ad_Style PromoDataHandler::GetAdStyleAvailbility(const CrossPromoUnit& u) {
    const bool simple = IsMediaStatusReady(u.simple_photo_Status);
    const bool admob = IsMediaStatusReady(u.admobStyle_photo_Status);
    if (simple && admob) return Ad_Style::Both;
    if (simple) return Ad_Style::Simple;
    if (admob) return Ad_Style::Admob_Style;
    return Ad_Style::None;
}

void PromoDataHandler::SetMediaAvailability(CrossPromoUnit& u) {
    // Both summaries are stored, not worked out on reading. A status changed without this call
    // leaves the availability queries answering from the old state, whereas IsIndexReady() reads
    // the statuses directly.
    u.mediaAvailability = GetMediaAvailbility(u);
    SetAdStyleAvailability(u);
}

void PromoDataHandler::SetAdStyleAvailability(CrossPromoUnit& u) { u.ad_Style = GetAdStyleAvailbility(u); }

bool PromoDataHandler::IsIndexReady(Cross_Promo_Type type, Cross_Promo_Media_Type mediaType, int position, Ad_Style style) {
    const CrossPromoUnit* u = unitAt(type, position);
    if (!u) return false;
    // The style is ignored for a video. For a photo it must name one picture: None and Both fall
    // through to false.
    if (mediaType == Cross_Promo_Media_Type::Video) return IsMediaStatusReady(u->video_Status);
    if (style == Ad_Style::Simple) return IsMediaStatusReady(u->simple_photo_Status);
    if (style == Ad_Style::Admob_Style) return IsMediaStatusReady(u->admobStyle_photo_Status);
    return false;
}

engine::Sprite* PromoDataHandler::GetSpriteFromIndex(Cross_Promo_Type type, int position, Ad_Style style) {
    if (!IsIndexReady(type, Cross_Promo_Media_Type::Photo, position, style)) return nullptr;
    const CrossPromoUnit* u = unitAt(type, position);
    // The readiness check has already ruled out a null unit and every style but these two, so the
    // other branch can only mean Admob_Style.
    return style == Ad_Style::Simple ? u->simpleSprite : u->admobStyleSprite;
}

bool PromoDataHandler::IsAnyMediaAvailabe(Cross_Promo_Type type, bool isToCheckStarredGamesOnly) {
    return IsMediaAvailabeOfType(type, Media_Type_Availabilty::None, isToCheckStarredGamesOnly);
}

bool PromoDataHandler::IsAnyMediaAvailabe(Cross_Promo_Type type, int position) {
    const CrossPromoUnit* u = unitAt(type, position);
    return u && u->mediaAvailability != Media_Type_Availabilty::None;
}

bool PromoDataHandler::IsMediaAvailabeOfType(Cross_Promo_Type type, Media_Type_Availabilty requiredType,
                                             bool isToCheckStarredGamesOnly) {
    PromoTypeDetail* d = GetPromoTypeDetail(type);
    if (!d) return false;
    // `None` asks for any availability at all.
    auto fits = [requiredType](const CrossPromoUnit& u) {
        if (requiredType == Media_Type_Availabilty::None) return u.mediaAvailability != Media_Type_Availabilty::None;
        // A unit with both media satisfies a request for Photo or for Video, but a request for
        // Both is met only by a unit that has the two.
        return u.mediaAvailability == requiredType || u.mediaAvailability == Media_Type_Availabilty::Both;
    };
    if (isToCheckStarredGamesOnly) {
        // Relies on the positions matching the stored list, as there is no bounds check here; with
        // no starred games the answer is no.
        for (int position : d->starredGamesIndexList)
            if (fits((*d->crossPromoUnits)[position])) return true;
        return false;
    }
    return std::any_of(d->crossPromoUnits->begin(), d->crossPromoUnits->end(), fits);
}
