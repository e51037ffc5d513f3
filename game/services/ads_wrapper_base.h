#pragma once
// One kind of ad over the rewarded-video network: whether one is ready, and the subscription to the
// network's notifications for that kind.


class AdWrapperBase {
public:
    virtual ~AdWrapperBase() = default;

    // A video of this kind is ready to show.
    virtual bool IsReady() const = 0;
    // Subscribes to the network's notifications for this kind.
    virtual void SetupAds() = 0;
};
