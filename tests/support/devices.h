#pragma once
// Tests that need a GL context, a sound device or a tool that scripts/setup installs skip
// themselves where there is none, and ctest counts a skip as a pass. CI sets PT_REQUIRE_DEVICES=1:
// there the same test fails instead, so a run with every GL test skipped cannot come out green.
//
//   if (!audio.HasDevice()) PT_NEEDS("OpenAL's null driver did not open");

#include <gtest/gtest.h>

#include <cstdlib>
#include <string_view>

namespace pt::test {

inline bool DevicesRequired() {
    const char* value = std::getenv("PT_REQUIRE_DEVICES");
    return value != nullptr && std::string_view(value) != "" && std::string_view(value) != "0";
}

}  // namespace pt::test

#define PT_NEEDS(reason)                                                              \
    do {                                                                              \
        if (::pt::test::DevicesRequired()) {                                          \
            FAIL() << reason << " (PT_REQUIRE_DEVICES is set, so this is a failure)"; \
        }                                                                             \
        GTEST_SKIP() << reason;                                                       \
    } while (0)
