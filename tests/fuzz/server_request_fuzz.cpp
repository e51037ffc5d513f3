// links: pt_server
// Feeds arbitrary bytes to what the server does with a request before it touches storage:
// the first line is the request target (decoded, then its path taken as a tree path), the rest
// the body. The body goes through the JSON reader,
// value preparation and the write rules, and also through the tuning-table and analytics-event
// checks. The only error allowed out is the API's refusal; anything else is a crash.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "common/remote_config.h"
#include "common/wire.h"
#include "server/analytics/analytics_service.h"
#include "server/api/error.h"
#include "server/api/http_server.h"
#include "server/tree/path.h"
#include "server/tree/rules.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace pt::server;
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t newline = input.find('\n');
    http::Request request;
    if (!http::ParseTarget(input.substr(0, newline), request)) return 0;
    const std::string_view pathText = request.path;
    const std::string_view body = newline == std::string_view::npos ? std::string_view{} : input.substr(newline + 1);

    const tree::Limits limits;
    tree::Path path;
    const bool pathOk = !tree::ParsePath(pathText, limits, path).has_value();
    if (pathOk) {
        // Every accepted key must survive a join and re-parse unchanged.
        tree::Path again;
        if (tree::ParsePath(tree::Join(path), limits, again).has_value() || again != path) __builtin_trap();
    }

    std::string error;
    auto value = tree::ParseJsonBody(body, 64, error);
    if (!value) return 0;

    for (const std::string_view key : pt::common::wire::kRemoteConfigKeys) {
        (void)pt::common::remote_config::Validate(key, *value);
    }
    try {
        (void)analytics::CheckEvent(*value, 0);
    } catch (const ApiError&) {
    }

    if (!pathOk) return 0;
    const tree::Caller caller{.admin = false, .userId = path.size() > 1 ? path[1] : "me"};
    try {
        tree::CheckRead(caller, path);
    } catch (const ApiError&) {
    }
    if (tree::PrepareValue(*value, path.size(), 1234, limits).has_value()) return 0;
    try {
        tree::CheckWrite(caller, path, *value);
    } catch (const ApiError&) {
    }
    return 0;
}
