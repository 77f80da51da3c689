#pragma once
// The fight's health keeper, as the round countdown uses it: the health bars start once the
// countdown has ended.
namespace ports {

class FightHealthBar {
public:
    virtual void HealthBar() = 0;

protected:
    ~FightHealthBar() = default;
};

}  // namespace ports
