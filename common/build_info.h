#pragma once
// What every program prints for --version. Defined in a source the build writes (see
// cmake/BuildInfo.cmake), so a new commit relinks the programs without recompiling the tree.

#include <string>
#include <string_view>

namespace pt::common {

std::string_view Version();  // "0.1.0"
std::string_view Build();    // "commit 906891e, Release, GNU 12.2.0"
// "PROGRAM 0.1.0 (commit 906891e, Release, GNU 12.2.0)" and a newline: what --version prints.
std::string VersionLine(std::string_view program);

}  // namespace pt::common
