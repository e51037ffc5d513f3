/*
 * Checks how the autoplay flags are taken out of a command line. A stub scenario is registered
 * once for the suite, then each table row hands TakeOptions a copy of its arguments, which is
 * edited in place. A row expects either std::invalid_argument or a given remainder.
 */
#include "game/autoplay/autoplay.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct OptionsCase {
    const char* name;
    std::vector<std::string> args;
    bool throws;
    std::vector<std::string> left;  // what stays for the game after the autoplay flags are taken
};

class AutoplayOptions : public ::testing::TestWithParam<OptionsCase> {
protected:
    static void SetUpTestSuite() {
        // Must be registered before the cases run, because an unknown scenario name such as "golf"
        // is refused. The routine itself would end at once.
        Autoplay::RegisterScenario("run", [](Autoplay::Bot&) -> engine::Routine { co_return; });
    }
};

TEST_P(AutoplayOptions, TakesItsFlagsAndLeavesTheRest) {
    const OptionsCase& c = GetParam();
    std::vector<std::string> rest = c.args;
    if (c.throws) {
        // What `rest` holds after a throw is not checked, so these rows leave `left` empty.
        EXPECT_THROW(Autoplay::TakeOptions(rest), std::invalid_argument);
        return;
    }
    const auto options = Autoplay::TakeOptions(rest);
    EXPECT_EQ(rest, c.left);
    if (options) {
        EXPECT_EQ(options->scenario, "run");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Flags, AutoplayOptions,
    ::testing::Values(
        OptionsCase{"None", {"--gallery"}, false, {"--gallery"}},
        OptionsCase{"ScenarioSkillShots",
                    {"--autoplay-skill", "0.5", "--gallery", "--autoplay", "run", "--autoplay-shots", "/tmp/s"},
                    false,
                    {"--gallery"}},
        OptionsCase{"UnknownScenario", {"--autoplay", "golf"}, true, {}},
        OptionsCase{"MissingValue", {"--autoplay"}, true, {}},
        OptionsCase{"SkillOutOfRange", {"--autoplay", "run", "--autoplay-skill", "1.5"}, true, {}},
        OptionsCase{"SkillNotANumber", {"--autoplay", "run", "--autoplay-skill", "0.5x"}, true, {}},
        OptionsCase{"ShotsWithoutScenario", {"--autoplay-shots", "/tmp/s"}, true, {}}),
    [](const ::testing::TestParamInfo<OptionsCase>& p) { return std::string(p.param.name); });

}  // namespace
