/*
 * Reads the system clock, which may step backwards, and cuts it to whole milliseconds.
 */
#include "common/time.h"

#include <chrono>

namespace pt::common {

std::int64_t UnixMillisNow() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace pt::common
