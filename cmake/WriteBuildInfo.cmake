# Run by the pt_build_info_source target: writes OUTPUT only when its text changes.
find_package(Git QUIET)
set(commit "unknown")
if(GIT_FOUND AND EXISTS ${SOURCE_DIR}/.git)
  execute_process(COMMAND ${GIT_EXECUTABLE} -C ${SOURCE_DIR} describe --always --dirty --abbrev=7
                  OUTPUT_VARIABLE commit OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET RESULT_VARIABLE failed)
  if(failed)
    set(commit "unknown")
  endif()
endif()
if(NOT BUILD_TYPE)
  set(BUILD_TYPE "no build type")
endif()
set(text "// Written by cmake/WriteBuildInfo.cmake.
#include \"common/build_info.h\"

namespace pt::common {

std::string_view Version() { return \"${VERSION}\"; }
std::string_view Build() { return \"commit ${commit}, ${BUILD_TYPE}, ${COMPILER}\"; }

std::string VersionLine(std::string_view program) {
    return std::string(program) + \" \" + std::string(Version()) + \" (\" + std::string(Build()) + \")\\n\";
}

}  // namespace pt::common
")
if(EXISTS ${OUTPUT})
  file(READ ${OUTPUT} old)
endif()
if(NOT old STREQUAL text)
  file(WRITE ${OUTPUT} "${text}")
endif()
