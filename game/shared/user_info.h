#pragma once
// The signed-in user as the cloud backend describes it, and the user the game makes for itself
// when nobody signed in.

#include <optional>
#include <string>

class IUserInfo {
public:
    virtual ~IUserInfo() = default;
    virtual std::string UserId() const = 0;
    virtual std::string DisplayName() const = 0;
    virtual std::string Email() const = 0;
    virtual std::optional<std::string> PhotoUrl() const = 0;
    virtual std::string ProviderId() const = 0;
};

class OfflineUser final : public IUserInfo {
public:
    std::string UserId() const override { return "OfflineUser"; }
    std::string DisplayName() const override { return {}; }
    std::string Email() const override { return {}; }
    std::optional<std::string> PhotoUrl() const override { return std::nullopt; }
    std::string ProviderId() const override { return {}; }
};
