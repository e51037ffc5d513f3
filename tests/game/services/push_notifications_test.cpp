// Push messages in the game: the stream sorts them by type, the controller writes them to the log,
// the token label shows the public token only while the development tools are on; and a message an operator
// sends with pockettrio-admin reaches a running game.

#include "game/services/push_notifications_controller.h"
#include "game/services/push_notifications_stream.h"
#include "game/services/push_token_label.h"
#include "game/startup/startup_rig.h"

#include "engine/core/app.h"
#include "engine/core/scene.h"
#include "engine/ui/label.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;
using engine::log::Level;
using platform::cloud::PushMessage;
using platform::cloud::PushMessaging;
using platform::cloud::PushMessagingOptions;
using pt::server::testing::ServerProcess;
using pt::server::testing::TempFolder;
using PushNotifications::PushNotificationsController;
using PushNotifications::PushNotificationsStream;
using PushNotifications::PushTokenLabel;

// The tests follow a push message from the messaging service through the stream, which sorts it by
// type, to the controller, which writes it to the log. They widen step by step: first the stream
// alone with messages raised by hand, then the controller in its own scene with a real local
// server, and last the whole game receiving a message sent by the command-line tool. The device's
// token arrives from another thread, so tests with a server run frames until it is there. Several
// checks also make sure that the device's secret stays out of the log.
PushMessage Message(std::string type, std::map<std::string, std::string> data = {}, std::string error = {}) {
    return {"operator", "m-7", std::move(type), std::move(data), std::move(error)};
}

// Frames until `done`, in real time: the service's answers come from its own thread.
bool RunUntil(engine::App& app, const std::function<bool()>& done, std::chrono::seconds limit = 10s) {
    // The steady clock keeps the limit right even if the system time is changed during the wait.
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (std::chrono::steady_clock::now() < deadline) {
        // A frame runs before the first check, so at least one is run even when the condition
        // already holds.
        app.Frame();
        if (done()) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

// Parsing without exceptions turns a missing or malformed file into a discarded value, so a caller
// can test is_object() instead of catching.
nlohmann::json ReadJson(const std::filesystem::path& file) {
    std::ifstream in(file);
    return nlohmann::json::parse(in, nullptr, false);
}

TEST(PushNotificationsStream, SortsMessagesByTypeKeepsTheTokenAndStopsWhenDisposed) {
    engine::log::Capture log;
    PushMessaging service({.serverUrl = "http://127.0.0.1:1"});  // never started: the test delivers
    PushNotificationsStream stream(service);
    std::vector<std::string> calls;
    // Builds a handler that notes its own name, so the list shows which handlers ran and in what
    // order.
    const auto record = [&calls](const char* name) { return [&calls, name](const PushMessage&) { calls.push_back(name); }; };
    // The slots stand for sent, deleted and failed messages, in that order. The empty middle one
    // makes the "deleted_messages" row pass without any call.
    stream.Subscribe(record("send"), nullptr, record("error"));  // an empty handler is skipped

    struct Case {
        const char* type;
        std::vector<std::string> calls;
    };
    for (const Case& c :
         {Case{"send_event", {"send"}}, Case{"deleted_messages", {}}, Case{"send_error", {"error"}}, Case{"send_later", {}}}) {
        calls.clear();
        service.MessageReceived().Raise(Message(c.type));
        EXPECT_EQ(calls, c.calls) << c.type;
    }
    // Only the unknown type is reported. A known type with an empty handler, such as
    // "deleted_messages", is not an error.
    EXPECT_EQ(log.Count("[PushNotificationsStream] Unhandled message type send_later", Level::Error), 1u);

    service.TokenReceived().Raise("tok-1");
    service.TokenReceived().Raise("tok-2");
    EXPECT_EQ(stream.Token(), "tok-2") << "a new token replaces the old one";
    EXPECT_EQ(log.Count("[Push] Token received: tok-2"), 1u);

    // After this the stream ignores the service, which is still alive and raising events. The last
    // token it saw stays readable.
    stream.Dispose();
    calls.clear();
    service.MessageReceived().Raise(Message("send_event"));
    service.TokenReceived().Raise("tok-3");
    EXPECT_TRUE(calls.empty());
    EXPECT_EQ(stream.Token(), "tok-2");
}

// The controller in a headless scene of its own, its service polling a real server.
class PushControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The server must be running before its port is read for the service's address below.
        server.Start();
        service = std::make_shared<PushMessaging>(PushMessagingOptions{
            .serverUrl = "http://127.0.0.1:" + std::to_string(server.Port()), .deviceFile = folder / "PushDevice"});
        app = std::make_unique<engine::App>(engine::AppOptions{.headless = true, .scene = "PushScene"});
        // The scene is registered before LoadFirstScene asks for it by name. The factory captures
        // the fixture, so the controller gets the service made above.
        engine::Scenes::Register("PushScene", 90, [this](engine::Scene& s) { PushNotificationsController::Create(s, service); });
        app->LoadFirstScene();
        // There is no controller until the scene has been built, and its token stays empty until
        // the server has answered; the condition allows for both.
        ASSERT_TRUE(RunUntil(*app, [] {
            const auto* controller = PushNotificationsController::Instance();
            return controller != nullptr && !controller->Token().empty();
        }));
    }
    // The app and its scene go first, while the service, the device folder and the server they use
    // still exist.
    void TearDown() override { app.reset(); }

    // Usable without a null check because SetUp fails the test unless a controller exists.
    static PushNotificationsController& Controller() { return *PushNotificationsController::Instance(); }

    ServerProcess server;
    TempFolder folder;
    std::shared_ptr<PushMessaging> service;
    engine::log::Capture log;
    std::unique_ptr<engine::App> app;
};

TEST_F(PushControllerTest, WritesEachKindOfMessageAsItsOwnLogLine) {
    struct Case {
        PushMessage message;
        std::vector<engine::log::Line> lines;
    };
    // The log text puts no separator between sender, id and data. Data follows the map's key
    // order, so coins comes before level although the first row lists level first. Without data
    // the line simply ends after "Data: ".
    const Case cases[] = {
        {Message("send_event", {{"level", "3"}, {"coins", "50"}}),
         {{Level::Info, "[Push] From: operatorID: m-7Data: [coins] = 50[level] = 3"}}},
        {Message("send_event"), {{Level::Info, "[Push] From: operatorID: m-7Data: "}}},
        {Message("deleted_messages", {{"a", "1"}}), {}},
        {Message("send_error", {}, "quota exceeded"), {{Level::Error, "[Push] quota exceeded"}}},
        {Message("send_later"), {{Level::Error, "[PushNotificationsStream] Unhandled message type send_later"}}},
    };
    for (const Case& c : cases) {
        log.Clear();
        service->MessageReceived().Raise(c.message);  // as the poll thread delivers it
        const auto lines = log.Lines();
        // Both lists are read with the same index below, so their sizes must match first. It also
        // proves that "deleted_messages" writes nothing.
        ASSERT_EQ(lines.size(), c.lines.size()) << c.message.messageType;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].level, c.lines[i].level) << lines[i].text;
            EXPECT_EQ(lines[i].text, c.lines[i].text);
        }
    }
}

TEST_F(PushControllerTest, TheLabelShowsThePublicTokenWithTheDevelopmentToolsAndLeavesOtherwise) {
    // The device file holds the token, which may be shown, beside the secret, which may not.
    const nlohmann::json device = ReadJson(folder / "PushDevice");
    ASSERT_TRUE(device.is_object());
    const std::string token = device.value("token", ""), secret = device.value("secret", "");
    ASSERT_FALSE(secret.empty());
    EXPECT_EQ(Controller().Token(), token);

    for (const bool development : {true, false}) {
        engine::Node& node = engine::Scenes::Active().CreateNode(development ? "DevLabel" : "StoreLabel");
        engine::Label& label = node.AddComponent<engine::Label>();
        node.AddComponent<PushTokenLabel>(label, Controller(), development);
        // The condition is true at once, so this runs exactly one ordinary frame before the fixed
        // steps.
        ASSERT_TRUE(RunUntil(*app, [] { return true; }));
        app->RunFrames(3);  // fixed steps
        // The node is looked up again by name because the earlier reference may be dead: without
        // the development tools the component removes its node. For the same reason the label is
        // read only in the development branch.
        engine::Node* left = engine::Scenes::Active().Find(development ? "DevLabel" : "StoreLabel");
        if (development) {
            ASSERT_NE(left, nullptr);
            EXPECT_EQ(label.Text(), "Token: " + token);
        } else {
            EXPECT_EQ(left, nullptr) << "outside development builds the label removes itself";
        }
    }
    // Searches everything logged since the fixture was built, including the registration with the
    // server.
    for (const auto& line : log.Lines()) EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;
}

// The whole road: the real start-up scene against a real server, the game running its frames while
// the operator's command line sends it a message; the message shows in the game's log.
TEST(PushToRunningGame, AMessageSentWithTheAdminToolReachesTheGameLog) {
    using pt::server::testing::Admin;
    using pt::server::testing::AdminTool;
    // Checked first, so a missing tool fails here with its path and not later as a message that
    // never came.
    ASSERT_TRUE(std::filesystem::exists(AdminTool())) << AdminTool();
    pt::testing::StartupRig rig;
    // The option turns on the development tools, without which the token label would be absent
    // from the main screen.
    rig.Boot({"devTools=1"});
    ASSERT_TRUE(rig.RunToMainScene());
    ASSERT_TRUE(RunUntil(*rig.app, [] {
        const auto* controller = PushNotificationsController::Instance();
        return controller != nullptr && !controller->Token().empty();
    }));
    const std::string token = PushNotificationsController::Instance()->Token();
    rig.app->RunFrames(3);  // fixed steps
    const engine::Node* tokenLine = engine::Scenes::FindNode("Canvas/Safe/Screens/MainScreen/TokenLabel");
    ASSERT_NE(tokenLine, nullptr);
    ASSERT_NE(tokenLine->GetComponent<engine::Label>(), nullptr);
    EXPECT_EQ(tokenLine->GetComponent<engine::Label>()->Text(), "Token: " + token) << "what a tester reads off the main screen";

    pt::server::testing::ToolRun sent;
    // The tool call blocks until the tool has finished, while this thread has to keep running
    // frames for the message to be received and logged.
    std::thread operatorShell(
        [&] { sent = Admin(rig.server, "push send --to " + token + " --type send_event --data level=3 --data coins=50"); });
    const bool heard = RunUntil(
        *rig.app, [&] { return rig.log.Contains("[Push] From: "); }, 20s);
    // The join stands before the assertions: a failing ASSERT returns from the test, and
    // destroying a thread not yet joined would end the process. It also makes it correct to read
    // the result that the thread wrote.
    operatorShell.join();
    ASSERT_EQ(sent.status, 0) << sent.out;
    ASSERT_TRUE(heard);
    const nlohmann::json reply = nlohmann::json::parse(sent.out, nullptr, false);
    ASSERT_TRUE(reply.is_object()) << sent.out;
    EXPECT_EQ(reply.value("sent", 0), 1);
    // The id from the tool's reply ties the log line to this very message, and the count shows
    // that it was delivered once.
    EXPECT_EQ(
        rig.log.Count("[Push] From: operatorID: " + reply.value("messageId", "?") + "Data: [coins] = 50[level] = 3", Level::Info),
        1u);

    const std::string secret = ReadJson(rig.data / "data" / "PushDevice").value("secret", "");
    ASSERT_FALSE(secret.empty());
    for (const auto& line : rig.log.Lines()) EXPECT_EQ(line.text.find(secret), std::string::npos) << line.text;

    // A poll is waiting on the server: quitting must not wait it out.
    const auto start = std::chrono::steady_clock::now();
    // Only the quit is timed, and five seconds is the most it may take.
    rig.Quit();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
}

}  // namespace
