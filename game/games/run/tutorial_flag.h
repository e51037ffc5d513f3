#pragma once
// Whether this device has passed the Run tutorial: the int 1 under "RunTutorialPassed" in the
// preference store (anything else, or nothing, is not passed). Read once per App, then cached.

namespace Games::Run {

class TutorialFlag {
public:
    static constexpr const char* kKey = "RunTutorialPassed";

    static bool IsTutorialPassed();
    static void SetTutorialPassed(bool passed);
};

}  // namespace Games::Run
