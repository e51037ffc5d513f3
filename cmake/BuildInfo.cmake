# pt_build_info: Version() and Build() for --version. The source is rewritten on every build, but only
# when the commit (or its dirty state) changed, so unchanged builds stay no-ops.
set(pt_build_info_cpp ${CMAKE_BINARY_DIR}/generated/build_info.cpp)
add_custom_target(pt_build_info_source
  COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${PROJECT_SOURCE_DIR} -DOUTPUT=${pt_build_info_cpp}
          -DVERSION=${PROJECT_VERSION} -DBUILD_TYPE=${CMAKE_BUILD_TYPE}
          "-DCOMPILER=${CMAKE_CXX_COMPILER_ID} ${CMAKE_CXX_COMPILER_VERSION}"
          -P ${CMAKE_CURRENT_LIST_DIR}/WriteBuildInfo.cmake
  BYPRODUCTS ${pt_build_info_cpp}
  COMMENT "Build info"
  VERBATIM)
add_library(pt_build_info STATIC ${pt_build_info_cpp})
add_dependencies(pt_build_info pt_build_info_source)
target_include_directories(pt_build_info PUBLIC ${PROJECT_SOURCE_DIR})
