#pragma once

#include <string>

#include <nlohmann/json.hpp>

#include "server/tree/path.h"

namespace pt::server::tree {

// Who is asking: the operator (admin key) or a signed-in user.
struct Caller {
    bool admin = false;
    std::string userId;
};

// A signed-in user reads "Users/<own id>" (and below), "Scores/…" and "ServerTime", and writes
// only "Users/<own id>" (the coin record), "Users/<own id>/Version" and
// "Scores/<game>/<own id>" (a weekly entry). The operator reads and writes everything.
// Throw ApiError (403 for the path, 400 for a value of the wrong shape).
void CheckRead(const Caller& caller, const Path& path);
// `value` is the prepared value (placeholders already replaced).
void CheckWrite(const Caller& caller, const Path& path, const nlohmann::json& value);

}  // namespace pt::server::tree
