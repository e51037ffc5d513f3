#pragma once

#include <cstdint>

namespace pt::common {

// Unix time in milliseconds, UTC: the unit of every time stamp on the wire.
std::int64_t UnixMillisNow();

}  // namespace pt::common
