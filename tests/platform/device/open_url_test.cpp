// Only web pages reach the browser launcher.
#include "platform/device/open_url.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using platform::device::OpenUrl;
using platform::device::SetUrlLauncher;

TEST(OpenUrl, OnlyHttpAndHttpsAddressesReachTheLauncher) {
    std::vector<std::string> launched;
    // Stands in for the real launcher, so no browser opens. It holds a reference to the local
    // vector.
    SetUrlLauncher([&launched](const std::string& url) {
        launched.push_back(url);
        return true;
    });
    const std::pair<const char*, bool> cases[] = {
        {"https://example.com/terms", true},
        {"HTTP://example.com", true},
        {"market://details?id=com.pockettrio.game", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},                      // would read as an option of the launcher
        {"https://", false},                    // no host
        {"https:///path", false},
        {"https://example.com/a b", false},     // white space
        {"https://example.com/\n--x", false},   // control character
        {"", false},
        {"example.com", false},
    };
    for (const auto& [url, opens] : cases) {
        // Without this, launches from earlier cases would count towards this one.
        launched.clear();
        EXPECT_EQ(OpenUrl(url), opens) << url;
        // The return value alone would not show that a refused address never got as far as the
        // launcher.
        EXPECT_EQ(launched.size(), opens ? 1u : 0u) << url;
    }
    // The launcher is kept outside this test, so it must be replaced before the vector it refers
    // to is destroyed.
    SetUrlLauncher({});
}

}  // namespace
