#pragma once
// The game's promotion settings: the publisher account and audience whose lists are read, each
// account's link root, and the five display probabilities (replaced by the probability file's
// once it has been read). The shipped link roots are "file:///": the bundled promotion folder,
// so promotions show with no network; a real root is an https:// folder of a raw-file host.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "promotion/PromotionTypes.h"

class CrossPromotionDetails : public engine::Component {
    TRELLIS_CLASS(CrossPromotionDetails)
public:
    static inline engine::Ref<CrossPromotionDetails> Instance;  // the first one alive

    Account_Name account_Name = Account_Name::Kestrel;
    Age_Group age_Group = Age_Group::All_Ages;
    int BoxCPProbability = 2;
    int CustomCPProbability = 3;
    int StarredGamesProbability = 5;
    int AdmobIntersProbability = 6;
    int VideoPhotoProbability = 8;
    std::string kestrelLinkRoot = "file:///";
    std::string marlowLinkRoot = "file:///";

    void awake() override;
    void onDestroy() override;

    const std::string& linkRoot() const { return account_Name == Account_Name::Marlow ? marlowLinkRoot : kestrelLinkRoot; }
    void apply(const CPDataDetails& d);

    bool isToShowStarredGame() const { return probabilityTest(StarredGamesProbability); }
    bool isToShowForceBoxCP() const;
    bool isToShowForceCustomCP() const;
    bool isToShowAdmobStyle() const { return probabilityTest(AdmobIntersProbability); }
    bool isToShowVideo() const { return probabilityTest(VideoPhotoProbability); }
};
