// The console's static route: only the files of its folder, with their types and the page policy,
// whatever the request's path says.

#include <gtest/gtest.h>

#include "server_process.h"

namespace pt::server::testing {
namespace {

// Builds a console folder with servable files and with decoys in and beside it, starts a server on
// it, and sends each table row as a raw GET. Every reply, refusals included, must have the
// expected status and the page policy, and must not leak decoy text. Two last requests check the
// method and where the route ends.
struct Case {
    const char* request;  // the request line's target, sent as it stands
    const char* status;
    const char* type;  // the Content-Type expected, or "" for a refusal
};

TEST(ConsoleFiles, ServesOnlyTheFolderFilesWithTypesAndPolicy) {
    TempFolder folder;
    const auto root = folder / "console";
    std::filesystem::create_directories(root / "pages");
    std::ofstream(root / "index.html") << "<!doctype html><title>index page</title>";
    std::ofstream(root / "app.js") << "export const app = 1;";
    std::ofstream(root / "pages" / "look.css") << "body { color: red; }";
    // Lies inside the folder, so its 404 below cannot be put down to a path that escapes.
    std::ofstream(root / "notes.conf") << "not a console file";
    // Beside the folder, and reached by a link inside it: neither may be served.
    std::ofstream(folder / "secret.js") << "outside-secret";
    // The path /console/link.js has no dot segments; only resolving the link shows that it leads
    // outside.
    std::filesystem::create_symlink(folder / "secret.js", root / "link.js");

    ServerProcess server({"--console-dir", root.string()});
    server.Start();
    // The climbing paths point at a file that exists: from pages, ..%2f..%2f decodes to two steps
    // up, which is folder/secret.js. Following one would find the file, so a 404 means it was
    // refused.
    const Case cases[] = {
        {"/console/", "200", "text/html; charset=utf-8"},
        {"/console/app.js", "200", "text/javascript; charset=utf-8"},
        {"/console/pages/look.css", "200", "text/css; charset=utf-8"},
        {"/console", "308", "text/plain; charset=utf-8"},
        {"/console/../secret.js", "404", ""},
        {"/console/%2e%2e/secret.js", "404", ""},
        {"/console/pages/../../secret.js", "404", ""},
        {"/console/pages/..%2f..%2fsecret.js", "404", ""},
        {"/console//app.js", "404", ""},
        {"/console/link.js", "404", ""},
        {"/console/notes.conf", "404", ""},
        {"/console/missing.js", "404", ""},
    };
    for (const Case& c : cases) {
        const std::string reply =
            RawExchange(server.Port(), std::string("GET ") + c.request + " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
        SCOPED_TRACE(c.request);
        // With position 0, rfind can match only at the start, so this is a prefix test.
        EXPECT_EQ(reply.rfind(std::string("HTTP/1.1 ") + c.status, 0), 0u) << reply.substr(0, 200);
        EXPECT_NE(reply.find("Content-Security-Policy: default-src 'self'; script-src 'self'; style-src 'self';"),
                  std::string::npos);
        EXPECT_EQ(reply.find("unsafe-inline"), std::string::npos);
        if (*c.type != '\0') {
            EXPECT_NE(reply.find(std::string("Content-Type: ") + c.type + "\r\n"), std::string::npos);
        }
        EXPECT_EQ(reply.find("outside-secret"), std::string::npos);
        EXPECT_EQ(reply.find("not a console file"), std::string::npos);
    }
    // The file exists, so the refusal is due to the method.
    const std::string post = RawExchange(server.Port(), "POST /console/app.js HTTP/1.1\r\nHost: x\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(post.rfind("HTTP/1.1 405", 0), 0u) << post.substr(0, 200);
    // Shares the prefix /console but is a different path segment, so the route must not claim it.
    const std::string other = RawExchange(server.Port(), "GET /consoles HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(other.rfind("HTTP/1.1 404", 0), 0u);
    EXPECT_EQ(other.find("Content-Security-Policy"), std::string::npos) << "the API's replies are not the console's";
}

}  // namespace
}  // namespace pt::server::testing
