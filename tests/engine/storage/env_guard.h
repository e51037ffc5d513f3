#pragma once
// Sets environment variables for one test and puts the old values back when it ends.

#include <cstdlib>
#include <map>
#include <optional>
#include <string>

namespace engine::testing {

class EnvGuard {
public:
    void Set(const char* name, const std::optional<std::string>& value) {
        if (!_saved.contains(name)) {
            const char* old = std::getenv(name);
            _saved[name] = old ? std::optional<std::string>(old) : std::nullopt;
        }
        Apply(name, value);
    }
    ~EnvGuard() {
        for (const auto& [name, value] : _saved) {
            Apply(name.c_str(), value);
        }
    }

private:
    static void Apply(const char* name, const std::optional<std::string>& value) {
        if (value) {
            ::setenv(name, value->c_str(), 1);
        } else {
            ::unsetenv(name);
        }
    }
    std::map<std::string, std::optional<std::string>> _saved;
};

}  // namespace engine::testing
