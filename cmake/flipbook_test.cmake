# How a test binary is added, for tests/ and bench/ alike.
find_package(GTest REQUIRED)
include(GoogleTest)

# flipbook_test_code(TARGET): a target of the tests' own code, a test or its support layer. It
# sees the project's headers. What a test runs is the libraries and the binary, built as they
# ship; the test's own code needs no more than -Og, which compiles it in about half the time of
# -O2. GoogleTest and the standard headers the tests use most are parsed once, into the support
# layer's precompiled header, which every such target shares: they all compile with the same
# options. A target whose options differ cannot take it, and -Winvalid-pch (an error with
# FLIPBOOK_WERROR) says so.
function(flipbook_test_code target)
  target_include_directories(${target} PRIVATE ${PROJECT_SOURCE_DIR})
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-Og>)
  if(NOT target STREQUAL flipbook_test_support)
    target_precompile_headers(${target} REUSE_FROM flipbook_test_support)
  endif()
endfunction()

# The support layer of tests/support/, compiled once and linked by every test. It reads the art
# files from the source tree and runs the binary just built: only the two files that do are told
# where, for the precompiled header is built with the library's own definitions, and clang
# refuses one built with a macro that the test lacks.
set(support ${PROJECT_SOURCE_DIR}/tests/support)
add_library(flipbook_test_support STATIC
  ${support}/art.cpp ${support}/catalogue.cpp ${support}/client.cpp ${support}/gunzip.cpp
  ${support}/log_entries.cpp ${support}/private_network.cpp ${support}/proc.cpp
  ${support}/process.cpp ${support}/quoted.cpp ${support}/replies.cpp ${support}/request.cpp
  ${support}/service.cpp ${support}/socket_pair.cpp ${support}/sockets.cpp ${support}/stream.cpp
  ${support}/text.cpp ${support}/usage.cpp ${support}/utc.cpp ${support}/wait.cpp
  ${support}/wire.cpp ${support}/zone_file.cpp)
set_property(SOURCE ${support}/art.cpp APPEND PROPERTY COMPILE_DEFINITIONS
             FLIPBOOK_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
set_property(SOURCE ${support}/service.cpp APPEND PROPERTY COMPILE_DEFINITIONS
             FLIPBOOK_BINARY="$<TARGET_FILE:flipbook>")
flipbook_test_code(flipbook_test_support)
target_precompile_headers(flipbook_test_support PRIVATE
  <gtest/gtest.h> <algorithm> <atomic> <chrono> <cstddef> <cstdint> <functional> <mutex>
  <optional> <regex> <string> <string_view> <thread> <utility> <vector>)
target_link_libraries(flipbook_test_support PUBLIC GTest::gtest ZLIB::ZLIB Threads::Threads)

# flipbook_test(NAME SOURCES file... [LIBRARIES target...] [LABELS label...]): a GoogleTest
# binary that links the support layer and the libraries named, its tests listed for ctest under
# the labels given.
function(flipbook_test name)
  cmake_parse_arguments(PARSE_ARGV 1 test "" "" "SOURCES;LIBRARIES;LABELS")
  add_executable(${name} ${test_SOURCES})
  flipbook_test_code(${name})
  target_link_libraries(${name} PRIVATE ${test_LIBRARIES} flipbook_test_support)
  if(test_LABELS)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30 PROPERTIES LABELS "${test_LABELS}")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 30)
  endif()
endfunction()
