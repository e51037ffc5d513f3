#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>

namespace pt::server {

// A request the server refuses: the client's mistake (4xx) with a short code and a message
// naming what is wrong. Thrown at the point of refusal, caught once per request by the API.
class ApiError : public std::runtime_error {
public:
    ApiError(int status, std::string code, const std::string& message)
        : std::runtime_error(message), _status(status), _code(std::move(code)) {}

    int Status() const { return _status; }
    const std::string& Code() const { return _code; }
    // Seconds the client should wait before it tries again (Retry-After); 0: none said.
    std::int64_t RetryAfter() const { return _retryAfter; }
    ApiError& WithRetryAfter(std::int64_t seconds) {
        _retryAfter = seconds;
        return *this;
    }
    // The field at fault, sent as a member of its own next to the message; empty: none.
    const std::string& Field() const { return _field; }
    ApiError& WithField(std::string field) {
        _field = std::move(field);
        return *this;
    }

private:
    int _status;
    std::string _code;
    std::int64_t _retryAfter = 0;
    std::string _field;
};

inline ApiError BadRequest(const std::string& message) { return {400, "bad_request", message}; }
inline ApiError Unauthorized(const std::string& message) { return {401, "unauthorized", message}; }
inline ApiError Forbidden(const std::string& message) { return {403, "forbidden", message}; }
inline ApiError NotFound(const std::string& message) { return {404, "not_found", message}; }

}  // namespace pt::server
