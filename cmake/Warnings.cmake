# Warnings are errors in our own code only; third-party headers come in as SYSTEM.
add_library(pt_warnings INTERFACE)
target_compile_options(pt_warnings INTERFACE
  -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor -Wold-style-cast -Wcast-align
  -Woverloaded-virtual -Wimplicit-fallthrough -Werror
  # Designated initializers leave the rest at their defaults on purpose.
  -Wno-missing-field-initializers)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # g++ 12 reports false positives on coroutine frames and std::variant moves
  # (-Wnull-dereference is left out for the same reason: it fires inside libstdc++ and json at -O2).
  target_compile_options(pt_warnings INTERFACE -Wno-maybe-uninitialized -Wno-dangling-pointer)
endif()

# Adds a library from every .cpp below `dir` (one folder, one library).
function(pt_glob_library name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
  add_library(${name} STATIC ${srcs})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PRIVATE pt_warnings)
endfunction()
