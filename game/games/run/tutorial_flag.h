#pragma once
// Whether this device has passed the Run tutorial: the int 1 under "RunTutorialPassed" in the
// preference store (anything else, or nothing, is not passed). Read once, then cached.

namespace Games::Run {

class TutorialFlag {
public:
    static constexpr const char* kKey = "RunTutorialPassed";

    static bool IsTutorialPassed();
    static void SetTutorialPassed(bool passed);
    // Forgets the cached value, as a new process would. Tests only.
    static void ResetForTests();
};

}  // namespace Games::Run
