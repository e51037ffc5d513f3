// The cloud and games-service clients against the real server, with faults from the proxy.

#include "platform/cloud/cloud_client.h"
#include "platform/cloud/http_remote_config.h"
#include "platform/device/reachability.h"
#include "platform/games/games_service.h"
#include "server/server_process.h"
#include "support/fault_proxy.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace pt::server::testing;
using platform::cloud::CloudClient;
using platform::cloud::CloudClientOptions;
using platform::cloud::CloudError;
using Kind = pt::testing::FaultProxy::Kind;

std::string Url(int port) { return "http://127.0.0.1:" + std::to_string(port); }

// Each make_shared builds a client of its own that is gone at the end of its statement. The guest
// can therefore come back only through the session file, which the three clients share by using
// the same options.
TEST(CloudClient, TheGuestComesBackAndItsTokenStaysPrivate) {
    ServerProcess server;
    server.Start();
    TempFolder folder;
    const CloudClientOptions options{.serverUrl = Url(server.Port()), .guestSessionFile = folder / "GuestSession"};
    const std::string first = std::make_shared<CloudClient>(options)->SignInAnonymously({}).userId;
    EXPECT_EQ(std::make_shared<CloudClient>(options)->SignInAnonymously({}).userId, first);
    struct stat info {};
    ASSERT_EQ(::stat((folder / "GuestSession").c_str(), &info), 0);
    // The mask drops the file type bits of st_mode. What is left must be 0600: read and write for
    // the owner, nothing for group and others.
    EXPECT_EQ(info.st_mode & 0777, 0600U);

    // A token the server no longer knows makes a new guest rather than failing the sign-in.
    std::ofstream(folder / "GuestSession") << "not-a-token\n";
    // The unnamed stream above closes at the end of its statement, so the bad token is on disk
    // before this client reads it.
    EXPECT_NE(std::make_shared<CloudClient>(options)->SignInAnonymously({}).userId, first);
}

TEST(CloudClient, AnExpiredAccessTokenIsRefreshedOnceTransparently) {
    ServerProcess server({"--token-ttl", "1"});
    server.Start();
    pt::testing::FaultProxy proxy(server.Port());
    auto client = std::make_shared<CloudClient>(CloudClientOptions{.serverUrl = proxy.Url()});
    const std::string id = client->SignInAnonymously({}).userId;
    // The wait outlasts the lifetime given with --token-ttl, so the write below goes out with an
    // expired token.
    std::this_thread::sleep_for(std::chrono::milliseconds(2100));
    const nlohmann::json record = {{"Id", id}, {"Version", 1}, {"CurrencyCount", 7}};
    client->SetRawJson("Users/" + id, record.dump(), {});
    EXPECT_EQ(client->ReadOnce("Users/" + id, {}).value("CurrencyCount", 0), 7);
    // Both the write and the read come after the expiry. One refresh for the two shows that the
    // write renewed the token and the read used the new one.
    EXPECT_EQ(proxy.Hits("/v1/auth/refresh"), 1);
}

TEST(CloudClient, FaultsBecomeCloudErrors) {
    ServerProcess server;
    server.Start();
    pt::testing::FaultProxy proxy(server.Port());
    auto client = std::make_shared<CloudClient>(CloudClientOptions{.serverUrl = proxy.Url()});
    client->SignInAnonymously({});
    struct Case {
        Kind kind;
        int status;
    };
    // A dropped connection brings no HTTP answer, hence status 0. The other case names no status,
    // so 503 is the proxy's own default.
    for (const Case c : {Case{Kind::Drop, 0}, Case{Kind::Status, 503}}) {
        proxy.Set("/v1/tree", {.kind = c.kind});
        try {
            client->ReadOnce("ServerTime", {});
            ADD_FAILURE() << "no error for status " << c.status;
        } catch (const CloudError& e) {
            EXPECT_EQ(e.Status(), c.status);
        }
    }
    // With the fault still set, the read below could throw because of the proxy and would prove
    // nothing about the rules.
    proxy.Clear();
    EXPECT_THROW(client->ReadOnce("Users/someone-else", {}), CloudError) << "the rules refuse another user's record";
}

TEST(CloudClient, AStoppedTokenEndsAHangingRequest) {
    ServerProcess server;
    server.Start();
    pt::testing::FaultProxy proxy(server.Port());
    auto client = std::make_shared<CloudClient>(CloudClientOptions{.serverUrl = proxy.Url()});
    client->SignInAnonymously({});
    // Set after the sign-in, so that only the config request hangs.
    proxy.Set("/v1/config", {.kind = Kind::Hang});
    std::stop_source stop;
    // FetchConfig blocks this thread, so the stop has to come from another one. The 100 ms let the
    // request get under way first.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        stop.request_stop();
    });
    // EXPECT_THROW lets the test go on after a failure. An ASSERT would return before the join,
    // and destroying a joinable thread ends the program.
    EXPECT_THROW(client->FetchConfig(stop.get_token()), CloudError);
    stopper.join();
}

TEST(RemoteConfig, FetchedValuesCountOnlyOnceActivated) {
    ServerProcess server;
    server.Start();
    auto client = std::make_shared<CloudClient>(CloudClientOptions{.serverUrl = Url(server.Port())});
    client->SignInAnonymously({});
    platform::cloud::HttpRemoteConfig config(client);
    config.FetchAsync(std::chrono::milliseconds(0));
    // The fetch ends at an unknown moment, so each pass tries to activate again until the value
    // shows. 500 passes of 5 ms give it at least 2.5 s.
    for (int i = 0; i < 500 && !config.GetString("DefaultConfig"); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        static_cast<void>(config.ActivateAsync());
    }
    ASSERT_TRUE(config.GetString("DefaultConfig"));
    EXPECT_TRUE(nlohmann::json::parse(*config.GetString("RunGameConfig98")).contains("Values"));
    EXPECT_FALSE(config.GetString("NoSuchKey"));
}

TEST(GamesService, EachSignInGivesAFreshCodeAndTheSecretHoldsTheName) {
    ServerProcess server;
    server.Start();
    TempFolder folder;
    // Each secret file stands for one device: the same name with another file is the same player
    // name tried from elsewhere.
    const auto options = [&](const char* name, const char* secretFile) {
        return platform::games::GamesServiceOptions{.serverUrl = Url(server.Port()), .accountName = name, .secretFile = folder / secretFile};
    };
    platform::games::GamesService games(options("Eva", "secret"));
    std::string message;
    ASSERT_TRUE(games.Authenticate(message)) << message;
    // Kept for comparison, because the second sign-in on the same object must replace this code.
    const std::string first = games.GetServerAuthCode();
    ASSERT_TRUE(games.Authenticate(message));
    EXPECT_NE(games.GetServerAuthCode(), first);
    EXPECT_EQ(games.LocalUserName(), "Eva");
    struct stat info {};
    ASSERT_EQ(::stat((folder / "secret").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600U) << "the device secret is the account's key";

    // The name is already bound to the secret in the first file, and this file starts out absent,
    // so the sign-in must be refused.
    platform::games::GamesService thief(options("Eva", "other-secret"));
    EXPECT_FALSE(thief.Authenticate(message)) << "another device cannot take the name";
    platform::games::GamesService none(options("", "none"));
    EXPECT_FALSE(none.Authenticate(message));
}

TEST(Reachability, LoopbackServersAreReachableUnlessForcedOffline) {
    using platform::device::Reachability;
    struct Case {
        const char* url;
        bool offline;
        bool reachable;
    };
    // The test starts no server on port 9, so a loopback host counts as reachable without anything
    // of the test's answering there.
    for (const Case c : {Case{"http://127.0.0.1:9", false, true}, Case{"http://localhost:9", false, true},
                         Case{"http://127.0.0.1:9", true, false}}) {
        Reachability::SetServerUrl(c.url);
        // Both settings are static and outlast a pass, so each case sets the two of them.
        Reachability::SetForcedOffline(c.offline);
        EXPECT_EQ(Reachability::IsNetworkConnected(), c.reachable) << c.url << " offline=" << c.offline;
    }
    // This host is from a range reserved for documentation. The result depends on the machine's
    // interfaces, so it is compared with HasExternalInterface instead of a fixed value.
    Reachability::SetServerUrl("http://192.0.2.1:80");
    // The last case left the forced offline state on, which would hide the interface check.
    Reachability::SetForcedOffline(false);
    EXPECT_EQ(Reachability::IsNetworkConnected(), Reachability::HasExternalInterface());
}

}  // namespace
