#pragma once
// The app-open ad manager's hold: while it is set, a loaded app-open ad is kept back.
namespace ports {

class AppOpenAds {
public:
    virtual void setDontShowAppOpenNow(bool dontShowAppOpenNow) = 0;

protected:
    ~AppOpenAds() = default;
};

}  // namespace ports
