# Shared precompiled headers. Most of a translation unit's compile time here is spent parsing the
# standard library (and GoogleTest in the suites); precompiling it once per build folder and
# reusing that one file in every library and test program roughly halves the CI build.
#
# GCC accepts a precompiled header only when the options that shape code generation match, and
# -fPIC (libraries) differs from -fPIE (programs), so there are two: one reused by the libraries,
# one by the test programs. Where a target's options differ anyway, GCC falls back to reading the
# headers, which is slower but correct. Clang rejects a mismatched one outright, so the clang
# (fuzz) build compiles without.

option(STUDIO_PCH "Precompile the standard library and GoogleTest once per build folder" ON)

set(PROJECT_PCH_STD_HEADERS
  <algorithm> <array> <atomic> <chrono> <cmath> <cstddef> <cstdint> <cstdio> <cstdlib> <cstring>
  <exception> <filesystem> <fstream> <functional> <limits> <map> <memory> <mutex> <optional>
  <set> <span> <sstream> <stdexcept> <string> <string_view> <thread> <tuple> <unordered_map>
  <utility> <variant> <vector>)
# The protobuf runtime (every generated message header pulls it in) and the JSON library are the
# next largest parses after the standard library.
list(APPEND PROJECT_PCH_STD_HEADERS
  <google/protobuf/arena.h> <google/protobuf/generated_message_reflection.h>
  <google/protobuf/generated_message_util.h> <google/protobuf/message.h>
  <google/protobuf/repeated_field.h> <google/protobuf/extension_set.h>
  <google/protobuf/unknown_field_set.h> <nlohmann/json.hpp>)
set(PROJECT_PCH_TEST_HEADERS ${PROJECT_PCH_STD_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)
# Only C++ sources take them: a few libraries also hold C.
list(TRANSFORM PROJECT_PCH_STD_HEADERS REPLACE "^(.+)$" "$<$<COMPILE_LANGUAGE:CXX>:\\1>")
list(TRANSFORM PROJECT_PCH_TEST_HEADERS REPLACE "^(.+)$" "$<$<COMPILE_LANGUAGE:CXX>:\\1>")

if(STUDIO_PCH AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(PROJECT_PCH_ENABLED ON)
  # GCC 12 reports its own inlined std::string copies as out-of-bounds or overflowing (known false
  # positives of these four middle-end checks) once the headers come from a precompiled header,
  # where it can no longer tell the inlined code is a system header's. The sanitizer build checks
  # real bounds at run time.
  target_compile_options(project_warnings INTERFACE -Wno-array-bounds -Wno-stringop-overflow
                                                    -Wno-stringop-overread -Wno-restrict)
  add_library(project_pch_library OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch/empty.cpp)
  target_link_libraries(project_pch_library PRIVATE project_warnings)
  target_precompile_headers(project_pch_library PRIVATE ${PROJECT_PCH_STD_HEADERS})
else()
  set(PROJECT_PCH_ENABLED OFF)
endif()

# Makes a library reuse the shared standard-library header.
function(project_use_library_pch target)
  if(PROJECT_PCH_ENABLED)
    target_precompile_headers(${target} REUSE_FROM project_pch_library)
  endif()
endfunction()

# Makes a test program reuse the shared header with GoogleTest; the first test program defines it.
function(project_use_test_pch target)
  if(NOT PROJECT_PCH_ENABLED)
    return()
  endif()
  if(NOT TARGET project_pch_tests)
    add_executable(project_pch_tests ${PROJECT_SOURCE_DIR}/cmake/pch/empty_main.cpp)
    target_link_libraries(project_pch_tests PRIVATE GTest::gtest GTest::gmock project_warnings)
    project_use_test_optimisation(project_pch_tests)
    target_precompile_headers(project_pch_tests PRIVATE ${PROJECT_PCH_TEST_HEADERS})
  endif()
  target_precompile_headers(${target} REUSE_FROM project_pch_tests)
endfunction()

# Test sources compile at -O1 in the optimised builds: a third faster to compile, and the code
# under test keeps its own level in its libraries. (The sanitizer build is -O1 throughout.)
function(project_use_test_optimisation target)
  target_compile_options(${target} PRIVATE $<$<CONFIG:RelWithDebInfo>:-O1>)
endfunction()
