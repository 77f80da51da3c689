// The promotion's records, lists and cache on bundled fixture folders (file:// reads are
// synchronous, so the clock alone decides when things happen).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include "platform/media/ClipProbe.h"
#include "promotion/PromoFetch.h"
#include "PromoFixture.h"

using namespace promo_test;
using engine::NetworkReachability;

namespace {

const Cross_Promo_Type Box = Cross_Promo_Type::Box;

// The names follow no single pattern: one account has "Interstitial%20Links" and the other
// "InterstitialLinks", and the children's box list ends in "Promotion" where the general one ends
// in "CrossPromo". Each address is therefore compared whole. "R/" shows that the root is put in
// front as given, with its own slash.
TEST(PromotionAddresses, ListAndProbabilityFilesByAccountAgeAndType) {
    struct Case {
        Account_Name account;
        Age_Group age;
        Cross_Promo_Type type;
        const char* address;
    } cases[] = {
        {Account_Name::Kestrel, Age_Group::All_Ages, Box, "R/CrossPromotion/AndroidLinks/BoxBannerLinks/GenericBoxBannerCrossPromo.json"},
        {Account_Name::Kestrel, Age_Group::Children, Cross_Promo_Type::Inters,
         "R/CrossPromotion/AndroidLinks/Interstitial%20Links/ChildInterstitialCrossPromotion.json"},
        {Account_Name::Marlow, Age_Group::All_Ages, Cross_Promo_Type::Inters,
         "R/Marlow/AndroidLinks/InterstitialLinks/GenericInterstitialCrossPromotion.json"},
        {Account_Name::Marlow, Age_Group::Children, Box, "R/Marlow/AndroidLinks/BoxBannerLinks/ChildBoxBannerPromotion.json"},
        {Account_Name::Marlow, Age_Group::All_Ages, Cross_Promo_Type::Custom,
         "R/Marlow/AndroidLinks/CustomBanners/GenericCustomBannerPromo.json"},
    };
    for (const Case& c : cases) EXPECT_EQ(listAddress("R/", c.account, c.age, c.type), c.address);
    EXPECT_EQ(probabilityAddress("R/", Account_Name::Kestrel), "R/CrossPromotion/AndroidLinks/CPDataDetails.json");
}

// A picture's name is game, IconIndex, "Photo" and style, so "Race" with index 3 gives
// "Race3PhotoSimple", without an extension. A clip's name leaves out index and style, so a game
// has one clip file per type folder.
TEST(PromotionCache, FileNamesAndSanitisedGameNames) {
    CrossPromoUnit race;
    race.GameName = "Race";
    race.IconIndex = 3;
    EXPECT_EQ(cacheFileName(race, Cross_Promo_Media_Type::Photo, Ad_Style::Simple), "Race3PhotoSimple");
    EXPECT_EQ(cacheFileName(race, Cross_Promo_Media_Type::Photo, Ad_Style::Admob_Style), "Race3PhotoAdmob_Style");
    EXPECT_EQ(cacheFileName(race, Cross_Promo_Media_Type::Video, Ad_Style::None), "RaceVideo.mov");
    // Separators and control characters become one underscore each, and so do the dots of "." and
    // "..": the six characters of "../../" turn into six underscores. Spaces and UTF-8 letters
    // stay. The last row is cut from 300 bytes to 200, which leaves room for the suffixes of the
    // file name.
    const std::pair<std::string, std::string> names[] = {
        {"Harbor Racer", "Harbor Racer"}, {"Über Kart", "Über Kart"}, {"../../etc/x", "______etc_x"},
        {"a\\b", "a_b"},                   {"line\nbreak\x7f", "line_break_"}, {"..", "__"},
        {".", "_"},                        {std::string(300, 'n'), std::string(200, 'n')},
    };
    for (const auto& [name, expected] : names) EXPECT_EQ(sanitisedGameName(name), expected) << name;
}

// A fault in the body as a whole leaves units empty and fills the error. A fault inside one record
// keeps the list usable and only adds a warning, so one bad entry doesn't cost the others.
TEST(PromotionLists, BadBodiesAreClearErrorsAndBadRecordsWarnings) {
    struct Case {
        const char* name;
        std::string body;
        bool usable;
        const char* message;  // in the error, or in a warning when usable
    } cases[] = {
        {"not JSON", "{\"CrossPromoUnits\": [", false, "not valid JSON"},
        {"broken UTF-8", "{\"CrossPromoUnits\": [{\"GameName\": \"\xff\xfe\"}]}", false, "not valid UTF-8"},
        {"no array", "{\"Units\": []}", false, "no \"CrossPromoUnits\" array"},
        {"array of the wrong kind", "{\"CrossPromoUnits\": 3}", false, "no \"CrossPromoUnits\" array"},
        {"not an object", "[1, 2]", false, "expected an object"},
        {"a record that is no object", "{\"CrossPromoUnits\": [7, {\"GameName\": \"A\"}]}", true, "record 0 is not an object"},
        {"a member of the wrong kind", "{\"CrossPromoUnits\": [{\"IconIndex\": \"3\"}]}", true, "\"IconIndex\" is not a 32-bit integer"},
        {"an index past 32 bits", "{\"CrossPromoUnits\": [{\"IconIndex\": 9999999999}]}", true, "\"IconIndex\" is not"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ListReadResult r = readCrossPromoData(c.body, "L.json");
        EXPECT_EQ(r.units.has_value(), c.usable);
        // A usable row without any warning gives an empty text, which fails the search below
        // instead of calling front() on an empty vector.
        const std::string said = c.usable ? (r.warnings.empty() ? "" : r.warnings.front()) : r.error;
        EXPECT_NE(said.find(c.message), std::string::npos) << said;
        EXPECT_NE(said.find("L.json"), std::string::npos) << "names the list";
    }
    // Thousands of records: the first 500 kept, said once.
    std::string many = "{\"CrossPromoUnits\": [";
    // Records G0 to G2999 go in and G0 to G499 come out, so the cut is at the end and keeps the
    // order. One warning covers all 2500 dropped records.
    for (int i = 0; i < 3000; ++i) many += std::string(i ? "," : "") + "{\"GameName\": \"G" + std::to_string(i) + "\"}";
    ListReadResult r = readCrossPromoData(many + "]}", "L.json");
    ASSERT_TRUE(r.units);
    EXPECT_EQ(r.units->size(), kMaxListEntries);
    EXPECT_EQ(r.units->back().GameName, "G499");
    ASSERT_EQ(r.warnings.size(), 1u);
}

TEST(PromotionBundled, FileAddressesStayInsideTheBundledFolder) {
    Assets a;
    const fs::path root = a.root / "promo";
    // One link leads out of the promo folder and one back into it. Text alone can't tell them
    // apart, so the address has to be judged by where it ends up once links are followed.
    fs::create_symlink("/etc", root / "out");
    fs::create_symlink(root / "CrossPromotion", root / "in");
    struct Case {
        std::string url;
        bool ok;
    } cases[] = {
        {"file:///CrossPromotion/Media/CloudFarm-icon.png", true},
        {"file://localhost/CrossPromotion/Media/CloudFarm-icon.png", true},
        {"file:///CrossPromotion/../../etc/passwd", false},
        {"file:///CrossPromotion/%2e%2e/%2e%2e/etc/passwd", false},
        {"file:///CrossPromotion%2f..%2f..%2fetc/passwd", false},
        {"file:///out/passwd", false},
        {"file:///in/Media/CloudFarm-icon.png", true},  // a link that stays inside
        {"file://evil.example/CrossPromotion/Media/CloudFarm-icon.png", false},
        {"file:///CrossPromotion/Media/a%00b", false},
        {"ftp:///CrossPromotion/Media/CloudFarm-icon.png", false},
    };
    // Percent escapes count as the characters they stand for, so "%2e%2e" is refused like ".." and
    // an encoded zero byte is refused too. Of the hosts, the empty one and localhost are accepted.
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(promotion::resolveBundled(c.url, root, why).has_value(), c.ok) << c.url << ": " << why;
    }
}

// The cap is inclusive: four bytes fit a cap of 4 and are too large for 3. An empty file is a
// success with no bytes, while a folder, a pipe, a dangling link and a path below a regular file
// all count as missing.
TEST(PromotionBundled, WholeFileReadsTakeOnlyRegularFilesWithinTheCap) {
    Assets a;
    const fs::path dir = a.root / "reads";
    fs::create_directories(dir / "folder");
    std::ofstream(dir / "four") << "1234";
    std::ofstream(dir / "empty");
    fs::create_symlink(dir / "four", dir / "link");
    fs::create_symlink(dir / "nowhere", dir / "dangling");
    // A pipe nobody writes to: reading it must not wait for a writer.
    ASSERT_EQ(::mkfifo((dir / "pipe").c_str(), 0600), 0);
    struct Case {
        const char* name;
        std::size_t cap;
        promotion::ReadStatus status;
        const char* bytes;
    } cases[] = {
        {"four", 4, promotion::ReadStatus::Ok, "1234"},
        {"four", 3, promotion::ReadStatus::TooLarge, ""},
        {"empty", 4, promotion::ReadStatus::Ok, ""},
        {"link", 4, promotion::ReadStatus::Ok, "1234"},
        {"dangling", 4, promotion::ReadStatus::Missing, ""},
        {"absent", 4, promotion::ReadStatus::Missing, ""},
        {"four/below", 4, promotion::ReadStatus::Missing, ""},
        {"folder", 4, promotion::ReadStatus::Missing, ""},
        {"pipe", 4, promotion::ReadStatus::Missing, ""},
    };
    for (const Case& c : cases) {
        // Starting from old content shows that the call also clears the output when it fails, so a
        // caller can't mistake earlier bytes for the file's.
        std::string bytes = "stale";
        EXPECT_EQ(promotion::readWholeFile(dir / c.name, c.cap, bytes), c.status) << c.name;
        EXPECT_EQ(bytes, c.bytes) << c.name;
    }
}

// --- the loader ---

TEST(PromoDataHandler, TheOwnGameGoesAndStarredPositionsIndexTheFinalList) {
    // Without the two own records the list is A, B, C, NoPackage. B and C stood at 2 and 4 in the
    // file but are at 1 and 2 afterwards, so starred positions have to be collected after the
    // removal. An empty package isn't taken for the own one.
    Assets a;
    a.box(list({game("A", "a", "NA"), game("Own", kOwn, "NA"), game("B", "b", "NA", "NA", "NA", true),
                game("OwnStarred", kOwn, "NA", "NA", "NA", true), game("C", "c", "NA", "NA", "NA", true),
                game("NoPackage", "", "NA")}));
    a.inters(list({game("Own", kOwn, "NA", "NA", "NA", true)}));
    World w(a.root);
    w.real(0.1);
    auto* box = w.data->GetPromoTypeDetail(Box);
    ASSERT_NE(box, nullptr);
    std::vector<std::string> names;
    for (auto& u : *box->crossPromoUnits) names.push_back(u.GameName);
    EXPECT_EQ(names, (std::vector<std::string>{"A", "B", "C", "NoPackage"}));
    EXPECT_EQ(box->starredGamesIndexList, (std::vector<int>{1, 2}));
    // A list of only the game itself: loaded, empty, every query no.
    auto* inters = w.data->GetPromoTypeDetail(Cross_Promo_Type::Inters);
    // A list that ends up empty still counts as loaded, unlike the missing custom list below,
    // which gives null.
    ASSERT_NE(inters, nullptr);
    EXPECT_TRUE(inters->crossPromoUnits->empty());
    EXPECT_TRUE(inters->starredGamesIndexList.empty());
    EXPECT_FALSE(w.data->IsAnyMediaAvailabe(Cross_Promo_Type::Inters, false));
    EXPECT_FALSE(w.data->IsAnyMediaAvailabe(Cross_Promo_Type::Inters, true));
    EXPECT_EQ(w.data->GetSpriteFromIndex(Cross_Promo_Type::Inters, 0, Ad_Style::Simple), nullptr);
    // The custom list is missing: 404, the type stays unloaded.
    EXPECT_EQ(w.data->GetPromoTypeDetail(Cross_Promo_Type::Custom), nullptr);
}

// The looks fall on multiples of 5 s. The network comes up at 12 s; at 14.95 s nothing has
// happened yet, at 15.01 s the look at 15 s has started the fetch, and by 15.06 s the list is
// there.
TEST(PromoDataHandler, ConnectivityIsLookedAtEveryFiveSecondsOfRealTime) {
    Assets a;
    a.box(list({game("A", "a", media("CloudFarm-icon.png"))}));
    World w(a.root, "file:///", NetworkReachability::NotReachable);
    // At this scale 12 s of real time are only 0.12 s of game time, so a wait counted in game time
    // would not reach its 5 s within the test.
    w.t.engine().setTimeScale(0.01);  // real time, not game time
    w.real(12);
    engine::networkStatus().setOverride(NetworkReachability::ReachableViaCarrierDataNetwork);
    w.real(2.95);
    EXPECT_FALSE(w.data->isFetching()) << "looked at 10 s, next at 15 s";
    EXPECT_EQ(w.data->GetPromoTypeDetail(Box), nullptr);
    w.real(0.06);
    EXPECT_TRUE(w.data->isFetching());
    w.real(0.05);
    EXPECT_NE(w.data->GetPromoTypeDetail(Box), nullptr) << "requested 0.01 s after the connection was found";
}

// The box list is absent, which may change, so it is asked for again. The interstitial list
// arrives but has no usable array, and that answer is final. The custom list is missing as well,
// so the count below looks for "Box list" by name.
TEST(PromoDataHandler, AMissingListIsAskedAgainEveryTenSecondsAndBadListsNeverAgain) {
    Assets a;
    a.inters("{\"no\": 1}");
    World w(a.root);
    w.real(35);
    int boxFailures = 0, intersErrors = 0;
    for (const std::string& e : w.t.errors) {
        if (e.find("Box list") != std::string::npos && e.find("again in 10 s") != std::string::npos) ++boxFailures;
        if (e.find("no \"CrossPromoUnits\" array") != std::string::npos) ++intersErrors;
    }
    EXPECT_EQ(boxFailures, 4) << "at 0.01, 10.01, 20.01 and 30.01 s";
    EXPECT_EQ(intersErrors, 1) << "an unusable list is not fetched again";
    EXPECT_EQ(w.data->GetPromoTypeDetail(Cross_Promo_Type::Inters), nullptr);
    a.box(list({game("A", "a", "NA")}));
    // The file appears at 35 s and the next request is due at 40.01 s, well before the clock stops
    // at 45 s.
    w.real(10);
    EXPECT_NE(w.data->GetPromoTypeDetail(Box), nullptr) << "the host answered at last";
}

// The draw is random, so the rows use values whose outcome is certain: 10 passes all 200 draws, -1
// passes none, and 11, above the range, acts like 10.
TEST(CrossPromotionDetails, TheProbabilityFileReplacesTheSceneValues) {
    struct Case {
        int starred;
        int passes;  // of 200 draws
    } cases[] = {{10, 200}, {-1, 0}, {11, 200}};
    for (const Case& c : cases) {
        Assets a;
        a.probabilities("{\"StarredGamesProbability\": " + std::to_string(c.starred) + ", \"BoxCPProbability\": 7}");
        World w(a.root);
        // No time has passed since the World was built, so the file can't have been read yet.
        EXPECT_EQ(w.details->StarredGamesProbability, 5) << "the scene's until read";
        w.real(0.1);
        ASSERT_TRUE(w.data->probabilitiesRead());
        EXPECT_EQ(w.details->BoxCPProbability, 7);
        EXPECT_EQ(w.details->CustomCPProbability, 0) << "a missing member reads as 0";
        int passes = 0;
        for (int i = 0; i < 200; ++i) passes += w.details->isToShowStarredGame();
        EXPECT_EQ(passes, c.passes) << c.starred;
    }
}

// --- the cache ---

TEST(PromoMediaDownloadHandler, FirstStartRequestsEveryMediumTheNextNone) {
    Assets a;
    a.box(list({game("Harbor Racer", "h", media("HarborRacer-icon.png"), media("HarborRacer-ad.jpg"),
                     media("HarborRacer-clip.mp4")),
                game("Pixel Chef", "p", media("PixelChef-icon.png"), "NA", "NA"),
                game("Empty", "e", "NA", "", "x")}));
    // Each World has a data folder of its own, so the finished cache is carried from the first to
    // the second through this one.
    fs::path kept = testing_support::makeTempDir("promo-kept");
    {
        World w(a.root);
        w.real(0.2);
        EXPECT_EQ(w.media->requestsSent(), 4) << "every usable address once; NA, empty and 1-character ones never";
        auto& units = *w.units(Box);
        EXPECT_EQ(units[0].mediaAvailability, Media_Type_Availabilty::Both);
        EXPECT_EQ(units[0].ad_Style, Ad_Style::Both);
        ASSERT_NE(units[0].simpleSprite, nullptr);
        EXPECT_EQ(units[0].simpleSprite->size, (engine::Vec2{64, 64}));
        EXPECT_EQ(units[1].mediaAvailability, Media_Type_Availabilty::Photo);
        EXPECT_EQ(units[2].simple_photo_Status, Media_Status::Download_Not_Started);
        EXPECT_EQ(units[2].video_Status, Media_Status::Download_Not_Started);
        EXPECT_EQ(units[2].mediaAvailability, Media_Type_Availabilty::None);
        // The layout, byte for byte: the served bytes under the names of the table.
        EXPECT_EQ(readFile(w.cache(Box) / "Harbor Racer1PhotoSimple"), readFile(shippedMedia() / "HarborRacer-icon.png"));
        EXPECT_EQ(readFile(w.cache(Box) / "Harbor Racer1PhotoAdmob_Style"), readFile(shippedMedia() / "HarborRacer-ad.jpg"));
        EXPECT_EQ(readFile(w.cache(Box) / "Harbor RacerVideo.mov"), readFile(shippedMedia() / "HarborRacer-clip.mp4"));
        // The picture names contain no dot, so a leftover such as "Harbor Racer1PhotoSimple.part"
        // would show up here by its extension.
        for (auto& entry : fs::directory_iterator(w.cache(Box)))
            EXPECT_EQ(entry.path().extension(), entry.path().filename() == "Harbor RacerVideo.mov" ? ".mov" : "")
                << "no temporary file left: " << entry.path();
        fs::copy(w.cache(Box), kept / "Box", fs::copy_options::recursive);
    }
    World again(a.root);
    // Copied before the clock moves, so the first scan already finds the files. They are then
    // loaded from disk and no request goes out.
    fs::copy(kept / "Box", again.cache(Box), fs::copy_options::recursive);
    again.real(0.05);
    EXPECT_EQ(again.media->requestsSent(), 0);
    auto& units = *again.units(Box);
    EXPECT_EQ(units[0].mediaAvailability, Media_Type_Availabilty::Both);
    EXPECT_NE(units[0].simpleSprite, nullptr) << "complete after the first scan";
    fs::remove_all(kept);
}

// One picture cached under several names is decoded once, but every name keeps a picture of its
// own with the same pixels, and other bytes never get those pixels.
TEST(PromoMediaDownloadHandler, TheSamePictureInTwoTypesIsTwoPicturesWithOnePixelSet) {
    Assets a;
    a.box(list({game("Cloud Farm", "c", media("CloudFarm-icon.png"), media("CloudFarm-ad.jpg"))}));
    a.inters(list({game("Cloud Farm", "c", media("CloudFarm-icon.png")),
                   game("Pixel Chef", "p", media("PixelChef-icon.png"))}));
    // Cloud Farm has the same name, index and icon address in both types, so the two cached files
    // differ only in their folder. Pixel Chef, in the same type as one of them, is the check that
    // pixels go by content.
    World w(a.root);
    w.real(0.2);
    // The record holds a plain sprite pointer. The cast is unchecked and relies on cached pictures
    // being DecodedSprite objects.
    auto* boxed = static_cast<engine::DecodedSprite*>((*w.units(Box))[0].simpleSprite);
    auto* boxedAd = static_cast<engine::DecodedSprite*>((*w.units(Box))[0].admobStyleSprite);
    auto* inters = static_cast<engine::DecodedSprite*>((*w.units(Cross_Promo_Type::Inters))[0].simpleSprite);
    auto* other = static_cast<engine::DecodedSprite*>((*w.units(Cross_Promo_Type::Inters))[1].simpleSprite);
    ASSERT_TRUE(boxed && boxedAd && inters && other);
    EXPECT_NE(boxed, inters);
    EXPECT_EQ(boxed->name(), "Cloud Farm1PhotoSimple");
    EXPECT_EQ(inters->name(), "Cloud Farm1PhotoSimple");
    EXPECT_EQ(inters->rgba, boxed->rgba);
    EXPECT_EQ(inters->size, boxed->size);
    EXPECT_NE(other->rgba, boxed->rgba);
    EXPECT_NE(boxedAd->size, boxed->size);
    EXPECT_EQ(other->name(), "Pixel Chef1PhotoSimple");
}

// The stored name ends in .mov whatever the address ended in, and the bytes stay those of the MP4.
// The probe therefore has to accept the clip by its content. The duration gets a tolerance, but
// the frame size must match exactly.
TEST(PromoMediaDownloadHandler, AnMp4ClipIsStoredAsMovAndProbes) {
    Assets a;
    a.box(list({game("Race", "r", "NA", "NA", media("HarborRacer-clip.mp4"))}));
    World w(a.root);
    w.real(0.1);
    const fs::path clip = w.media->GetFilePath((*w.units(Box))[0], Box, Cross_Promo_Media_Type::Video, Ad_Style::None);
    EXPECT_EQ(clip.filename(), "RaceVideo.mov");
    engine::ClipInfo info = engine::probeClip(clip);
    ASSERT_TRUE(info.ok) << info.error;
    EXPECT_NEAR(info.duration, 1.0, 0.15);
    EXPECT_EQ(info.width, 64);
    EXPECT_EQ(info.height, 48);
    EXPECT_FALSE(engine::probeClip(shippedMedia() / "CloudFarm-icon.png").ok) << "a picture is no clip";
}

// Mended: a failed medium was asked again 0.01 s after its own failure and after every other
// download of its type. Now once per 10 s, whatever the others do.
TEST(PromoMediaDownloadHandler, AFailingMediumIsAskedAgainEveryTenSecondsOnly) {
    Assets a;
    // Two failing media and a stream of other downloads finishing in the same type.
    a.box(list({game("Gone", "g", media("missing.png"), media("missing-too.jpg")),
                game("Fine", "f", media("CloudFarm-icon.png"), media("CloudFarm-ad.jpg"), media("NightOwl-clip.mov"))}));
    World w(a.root);
    w.real(0.05);
    // This refers into the loaded list, so later checks see the states change without looking the
    // record up again.
    auto& gone = (*w.units(Box))[0];
    EXPECT_EQ(gone.simple_photo_Status, Media_Status::Error_Downloading);
    w.real(35);
    // The good game sends 3 requests and the two missing media 4 each, 11 in all. If a finished
    // download set off a retry, the three good ones would push the count higher.
    EXPECT_EQ(w.media->requestsSent(), 3 + 2 * 4) << "the fine ones once, each failing one at 0, 10, 20, 30 s";
    w.real(5);
    EXPECT_EQ(gone.simple_photo_Status, Media_Status::Error_Downloading);
    // The host mends: the next retry takes it.
    fs::copy_file(shippedMedia() / "PixelChef-icon.png", a.root / "promo" / "CrossPromotion" / "Media" / "missing.png");
    // The last failed try was at about 40 s and the clock now stands at 40.05 s. A wait slightly
    // longer than the 10 s cadence is sure to include the next one.
    w.real(10.1);
    EXPECT_EQ(gone.simple_photo_Status, Media_Status::Doanload_Completed);
    EXPECT_NE(gone.simpleSprite, nullptr);
}

// Mended: two scans within 0.01 s started the same download twice.
TEST(PromoMediaDownloadHandler, ScansCloseTogetherAskForEachMediumOnce) {
    Assets a;
    a.box(list({game("A", "a", media("CloudFarm-icon.png"), media("CloudFarm-ad.jpg"), media("NightOwl-clip.mov"))}));
    World w(a.root);
    w.real(0.02);  // the list is loaded and its scan ran; the downloads wait their 0.01 s
    ASSERT_NE(w.units(Box), nullptr);
    // Five more scans run while the first one's downloads are still waiting. Each medium has to be
    // marked as under way when it is scheduled, not when its request goes out, or these scans
    // would ask for it again.
    for (int i = 0; i < 5; ++i) w.media->SetData(Box, 0);
    w.t.driver().step();
    w.real(0.2);
    EXPECT_EQ(w.media->requestsSent(), 3);
}

// Mended: a partial file (a process killed mid-write) counted as complete forever, and a cached
// picture that doesn't decode counted as complete.
TEST(PromoMediaDownloadHandler, PartialAndUndecodableFilesAreNotTakenAsComplete) {
    Assets a;
    const std::string png = readFile(shippedMedia() / "CloudFarm-icon.png");
    // The first half keeps the PNG signature but lacks the rest of the picture, so the download
    // itself succeeds and only decoding can reveal the damage.
    writeFile(a.root / "promo" / "CrossPromotion" / "Media" / "short.png", png.substr(0, png.size() / 2));
    a.box(list({game("Cut", "c", media("short.png")), game("Left", "l", media("PixelChef-icon.png"), "NA", media("NightOwl-clip.mov"))}));
    World w(a.root);
    // What a killed write leaves now: a temporary beside the real name, never the real name.
    writeFile(w.cache(Box) / "LeftVideo.mov.part", "half a clip");
    w.real(0.2);
    auto& cut = (*w.units(Box))[0];
    auto& left = (*w.units(Box))[1];
    EXPECT_EQ(left.video_Status, Media_Status::Doanload_Completed);
    EXPECT_EQ(readFile(w.cache(Box) / "LeftVideo.mov"), readFile(shippedMedia() / "NightOwl-clip.mov"));
    // The truncated picture was written, failed to decode, went aside, and waits for its retry.
    EXPECT_EQ(cut.simple_photo_Status, Media_Status::Error_Downloading);
    EXPECT_EQ(cut.simpleSprite, nullptr);
    EXPECT_FALSE(fs::exists(w.cache(Box) / "Cut1PhotoSimple"));
    // Moving the file aside frees the real name, so a later scan can't take the damaged picture
    // for a finished one, and the bytes remain for inspection.
    EXPECT_TRUE(fs::exists(w.cache(Box) / "Cut1PhotoSimple.undecodable"));
    EXPECT_TRUE(w.t.logged("Cut1PhotoSimple: damaged picture"));
    EXPECT_EQ(cut.mediaAvailability, Media_Type_Availabilty::None);
    // The clock stands at 0.2 s and the failure came shortly after the start. At 9.7 s the retry
    // isn't due yet; at 10.7 s exactly one has gone out, because the other game is complete and
    // asks for nothing.
    const int sent = w.media->requestsSent();
    w.real(9.5);
    EXPECT_EQ(w.media->requestsSent(), sent);
    w.real(1);
    EXPECT_EQ(w.media->requestsSent(), sent + 1) << "asked again on the 10 s cadence";
}

TEST(PromoMediaDownloadHandler, AGameNameWithSeparatorsStaysInItsTypeFolder) {
    Assets a;
    a.box(list({game("../../escape", "x", media("CloudFarm-icon.png"))}));
    World w(a.root);
    w.real(0.1);
    EXPECT_TRUE(fs::exists(w.cache(Box) / "______escape1PhotoSimple"));
    // From the type folder, two steps up lead to the parent of the data folder, so this is where
    // the file would land if the name were used as it is.
    EXPECT_FALSE(fs::exists(w.t.dataDir().parent_path() / "escape1PhotoSimple"));
    EXPECT_EQ((*w.units(Box))[0].simple_photo_Status, Media_Status::Doanload_Completed);
}

}  // namespace

namespace {

// The switch holds downloads back only when isDevelopment is set. With it off, the same setting is
// ignored and the one icon is requested.
TEST(PromoMediaDownloadHandler, InDevelopmentTheSwitchKeepsEveryDownloadBack) {
    for (bool development : {true, false}) {
        Assets a;
        a.box(list({game("A", "a", media("CloudFarm-icon.png"))}));
        fs::path dir = testing_support::makeTempDir("promo-dev");
        {
            // World offers no way to set isDevelopment, which has to be in the settings before the
            // engine is built, so the same objects are put together by hand. The inner block
            // destroys the engine before its data folder is removed.
            engine::EngineSettings s;
            s.assetRoot = a.root;
            s.app.dataDirOverride = dir;
            s.app.isDevelopment = development;
            engine::Engine e(s);
            engine::HeadlessDriver driver(e);
            engine::networkStatus().setOverride(NetworkReachability::ReachableViaLocalAreaNetwork);
            engine::GameObject* o = e.world().createObject("Promotion");
            o->addComponent<CrossPromotionDetails>();
            auto* media = o->addComponent<PromoMediaDownloadHandler>();
            // Set before the loader is added and before any time passes, so the first scan already
            // sees it.
            media->downloadMedia = false;
            o->addComponent<PromoDataHandler>();
            driver.advanceReal(0.2);
            EXPECT_EQ(media->requestsSent(), development ? 0 : 1) << "a device ignores the switch";
        }
        fs::remove_all(dir);
    }
}

}  // namespace

namespace {

// A long list is scanned over several frames; every medium is still asked for once and completes.
TEST(PromoMediaDownloadHandler, ALongListCompletesWithEachMediumAskedOnce) {
    Assets a;
    // The records are joined by hand because list() takes a fixed initializer list, which a loop
    // can't fill.
    std::string body = R"({"CrossPromoUnits": [)";
    for (int i = 0; i < 40; ++i)
        body += (i ? "," : "") + game("Game" + std::to_string(i), "p" + std::to_string(i), media("CloudFarm-icon.png"),
                                      media("CloudFarm-ad.jpg"));
    a.box(body + "]}");
    World w(a.root);
    w.real(2);
    // Forty games with two pictures each make 80 requests. A scan that resumed at the wrong record
    // would show here as too many or too few, or below as a game without its sprite.
    EXPECT_EQ(w.media->requestsSent(), 80);
    for (const CrossPromoUnit& u : *w.units(Cross_Promo_Type::Box)) {
        EXPECT_NE(u.simpleSprite, nullptr) << u.GameName;
        EXPECT_EQ(u.ad_Style, Ad_Style::Both) << u.GameName;
    }
}

}  // namespace
