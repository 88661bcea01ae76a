# How a test binary is added, for tests/ and bench/ alike.
find_package(GTest REQUIRED)
include(GoogleTest)

# flipbook_test(NAME SOURCES file... [LIBRARIES target...] [LABELS label...]): a GoogleTest
# binary that sees the project's headers and links the libraries named, its tests listed for
# ctest under the labels given.
function(flipbook_test name)
  cmake_parse_arguments(PARSE_ARGV 1 test "" "" "SOURCES;LIBRARIES;LABELS")
  add_executable(${name} ${test_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  # What a test runs is the libraries and the binary, built as they ship; the test's own code
  # needs no more than -Og, which compiles it in about half the time of -O2.
  target_compile_options(${name} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-Og>)
  target_link_libraries(${name} PRIVATE ${test_LIBRARIES})
  if(test_LABELS)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 PROPERTIES LABELS "${test_LABELS}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30)
  endif()
endfunction()
