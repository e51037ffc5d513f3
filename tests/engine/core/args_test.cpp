/*
 * Pins how ParseArgs fills AppOptions, which command lines it refuses with a UsageError, and that
 * UsageText names the flags. The tests parse through a helper that supplies the program name and a
 * small table of program flags. Engine flags end up in their own fields, while the program's flags
 * are passed on in rest.
 */
#include "engine/core/app.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using engine::ExtraFlag;
using engine::ParseArgs;

// The second text names the flag's value. Left empty, as for --gallery, the flag stands alone;
// with "NAME", --autoplay must be followed by a value.
constexpr ExtraFlag kExtra[] = {{"--gallery", "", "g"}, {"--autoplay", "NAME", "a"}};

// Takes the list by value because it puts the program name in front as argv[0], which the parser
// does not treat as an argument.
engine::AppOptions Parse(std::vector<const char*> args) {
    args.insert(args.begin(), "pockettrio");
    return ParseArgs(static_cast<int>(args.size()), args.data(), kExtra);
}

TEST(ArgsTest, EngineAndProgramFlagsAreRead) {
    const auto o = Parse({"--headless", "--frames", "120", "--seed", "7", "--gallery", "--autoplay", "run",
                          "--set", "a=b", "--data-dir", "d", "--help", "--version"});
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.frames, 120u);
    EXPECT_EQ(o.seed, 7u);
    EXPECT_EQ(o.dataDir, std::filesystem::path("d"));
    EXPECT_EQ(o.settings, std::vector<std::string>{"a=b"});
    EXPECT_EQ(o.rest, (std::vector<std::string>{"--gallery", "--autoplay", "run"})) << "program flags keep their values";
    EXPECT_TRUE(o.help);
    EXPECT_TRUE(o.version);
}

TEST(ArgsTest, CommandLinesTheProgramCannotRunWithAreRefusedByName) {
    struct Case {
        std::vector<const char*> args;
        std::string message;
    };
    // "12x" must not be read as 12, nor "-1" wrap round to a huge unsigned number.
    const Case cases[] = {
        {{"--helpp"}, "unknown option --helpp"},
        {{"--frames"}, "--frames needs a value"},
        {{"--frames", "12x"}, "--frames needs a whole number, got '12x'"},
        {{"--seed", "-1"}, "--seed needs a whole number, got '-1'"},
        {{"--set", "novalue"}, "--set needs key=value, got 'novalue'"},
        {{"--autoplay"}, "--autoplay needs a value"},
        {{"stray"}, "unexpected argument 'stray'"},
    };
    for (const Case& c : cases) {
        try {
            Parse(c.args);
            // Records the failure and carries on, where FAIL would leave the test and skip the
            // remaining cases.
            ADD_FAILURE() << c.message << ": accepted";
        } catch (const engine::UsageError& e) {
            EXPECT_EQ(e.what(), c.message);
        }
    }
}

// The usage lists every flag the parser reads, so --help never hides one.
TEST(ArgsTest, UsageNamesEveryFlag) {
    const std::string usage = engine::UsageText("pockettrio", kExtra);
    EXPECT_TRUE(usage.starts_with("usage: pockettrio [options]\n"));
    for (const char* flag : {"--headless", "--frames N", "--seed N", "--data-dir DIR", "--assets DIR",
                             "--screenshot FILE", "--scene NAME", "--offline", "--set KEY=VALUE", "--gallery",
                             "--autoplay NAME", "--help", "--version"}) {
        EXPECT_NE(usage.find(flag), std::string::npos) << flag;
    }
}

}  // namespace
