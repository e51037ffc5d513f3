# Warnings for our own code only; third-party headers come in as SYSTEM. They are errors only with
# PT_WERROR (the presets and CI turn it on), so a newer or older compiler's new warning never stops
# someone else's plain `cmake -DCMAKE_BUILD_TYPE=...` build.
option(PT_WERROR "Treat warnings in our own code as errors" OFF)
add_library(pt_warnings INTERFACE)
target_compile_options(pt_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wimplicit-fallthrough
  # Designated initializers leave the rest at their defaults on purpose.
  -Wno-missing-field-initializers)
if(PT_WERROR)
  target_compile_options(pt_warnings INTERFACE -Werror)
endif()
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ 12 reports false positives on coroutine frames and std::variant moves, and -Wrestrict inside
  # std::string's operator+ at -O3 (-Wnull-dereference is left out for the same reason: it fires
  # inside libstdc++ and json at -O2).
  target_compile_options(pt_warnings INTERFACE -Wno-maybe-uninitialized -Wno-dangling-pointer -Wno-restrict)
endif()

# Adds a library from every .cpp below `dir` (one folder, one library).
function(pt_glob_library name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE pt_warnings)
endfunction()
