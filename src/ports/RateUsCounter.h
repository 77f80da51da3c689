#pragma once
// The rate-us counter: the result screen adds one for a won level and subtracts one for a lost one;
// the counter's owner decides when the rate dialog opens.
namespace ports {

class RateUsCounter {
public:
    virtual void addRateUsCount() = 0;
    virtual void subtractRateUsCount() = 0;

protected:
    ~RateUsCounter() = default;
};

}  // namespace ports
