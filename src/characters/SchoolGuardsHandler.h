#pragma once
// The guards of a school level. Violations fill a meter of 0..100 that drains by
// `decreasePoints` a second; a full meter sends the nearest guard after the player as a chaser.
// Killing a guard resets the meter (the fight code then may send the next guard). A security
// camera that catches the player releases the capturing guard, whose catch fails the level.
//
// The meter is kept within 0..100 whatever the points of the scene: it never goes below 0 while
// draining, and a huge or negative number of points neither wraps nor empties it past 0.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Registry.h"
#include "platform/widgets/Slider.h"

enum class Violation_Type { Hit_Violation = 0, Rule_Break = 1, Hit_Guard = 2 };
TRELLIS_ENUM(Violation_Type, "Hit_Violation", "Rule_Break", "Hit_Guard")

struct ViolationTypeDetails {
    Violation_Type violation_Type = Violation_Type::Hit_Violation;
    int violationPoints = 0;
    static void bind(engine::RecordBuilder<ViolationTypeDetails>& b);
};

class SchoolGuardsHandler : public engine::Component {
    TRELLIS_CLASS(SchoolGuardsHandler)
public:
    static inline engine::Ref<SchoolGuardsHandler> Instance;
    static constexpr int kMeterMax = 100;

    engine::Ref<engine::GameObject> capturingGuard;
    engine::Ref<engine::Slider> violatoinSlider;
    int decreasePoints = 2;
    std::vector<ViolationTypeDetails> violationTypeDetails;
    bool assignedGuard = false;
    bool isDecreasing = false;
    std::vector<engine::Ref<engine::GameObject>> guardsList;

    void awake() override { Instance = this; }
    void start() override;
    void update() override;

    void violationMade(Violation_Type type);
    void violationMadeByIndex(int type) { violationMade(static_cast<Violation_Type>(type)); }
    int getViolationPointsOfType(Violation_Type type) const;
    void assignGuard();
    engine::GameObject* getNearestGuard() const;
    float getDistance(const engine::Transform& target) const;
    void guardDied(engine::GameObject* obj);
    void enableCapturingGuard();

    int meter() const { return meter_; }

private:
    engine::Routine drainRoutine();
    void setMeter(long long value);

    int meter_ = 0;  // the slider shows it; kept here so a missing slider still counts
    engine::RoutineHandle drain_;
};
