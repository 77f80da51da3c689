#pragma once
// The second network's app-open ad, the fallback of the first network's app-open manager; provided
// by the second network's manager. Asking whether it is ready starts its load when it is not.
namespace ports {

class SecondNetworkAppOpen {
public:
    virtual bool IsAppOpenReady() = 0;
    virtual void ShowAppOpen() = 0;

protected:
    ~SecondNetworkAppOpen() = default;
};

}  // namespace ports
