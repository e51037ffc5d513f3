// A held top-50 is sent as ready bytes: the framing must still follow each request's version
// and keep-alive, and the bytes must be what the ordinary path sends.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include "server_process.h"

namespace pt::server::testing {
namespace {

TEST(HeldReply, FramedForEachRequestAndTheSameBytesAsTheOrdinaryPath) {
    // One event-loop thread: connections then run without a strand, and writes are answered
    // from the writer thread through it.
    ServerProcess server({"--io-threads", "1"});
    server.Start();
    httplib::Client client = server.Client();
    for (int i = 0; i < 5; ++i) {
        const std::string id = "p" + std::to_string(i);
        const nlohmann::json entry = {{"Id", id}, {"ScoreCount", i}, {"Name", "n"}, {"TimeStamp", 1}};
        ASSERT_EQ(client.Put("/v1/tree/Scores/Run/" + id, Bearer(kAdminKey), entry.dump(), "application/json")->status, 200);
    }
    const std::string query = "/v1/tree/Scores/Run?orderBy=ScoreCount&limitToLast=3";
    // The uncached path's bytes, before anything is held (limitToLast=3 is not asked before).
    const auto first = client.Get(query, Bearer(kAdminKey));
    ASSERT_EQ(first->status, 200);
    const std::string body = first->body;
    ASSERT_NE(body.find("\"p4\""), std::string::npos) << body;

    const std::string ask = "GET " + query + " HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer " + kAdminKey + "\r\n";
    const std::string whole =
        "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" + body;
    const struct {
        const char* name;
        std::string request;
        std::string reply;
    } cases[] = {
        // Two on one connection: both whole, the connection kept until the client ends it.
        {"keep-alive, twice", ask + "\r\n" + ask + "\r\n", whole + whole},
        {"Connection: close", ask + "Connection: close\r\n\r\n",
         "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nConnection: close\r\nContent-Length: " +
             std::to_string(body.size()) + "\r\n\r\n" + body},
        {"HTTP/1.0", "GET " + query + " HTTP/1.0\r\nAuthorization: Bearer " + kAdminKey + "\r\n\r\n",
         "HTTP/1.0 200 OK\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
             body},
    };
    for (const auto& c : cases) EXPECT_EQ(RawExchange(server.Port(), c.request), c.reply) << c.name;

    // A write moves the held reply on: the next reply carries it, framed anew.
    const nlohmann::json best = {{"Id", "p0"}, {"ScoreCount", 99}, {"Name", "n"}, {"TimeStamp", 1}};
    ASSERT_EQ(client.Put("/v1/tree/Scores/Run/p0", Bearer(kAdminKey), best.dump(), "application/json")->status, 200);
    const std::string after = RawExchange(server.Port(), ask + "\r\n");
    const std::size_t headersEnd = after.find("\r\n\r\n");
    ASSERT_NE(headersEnd, std::string::npos) << after;
    const std::string afterBody = after.substr(headersEnd + 4);
    EXPECT_NE(afterBody.find("\"ScoreCount\":99"), std::string::npos) << afterBody;
    EXPECT_NE(after.find("Content-Length: " + std::to_string(afterBody.size()) + "\r\n"), std::string::npos) << after;
}

}  // namespace
}  // namespace pt::server::testing
