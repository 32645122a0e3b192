# Shared build settings: warnings, sanitizers and small helpers every folder uses.

add_library(project_warnings INTERFACE)
target_compile_options(project_warnings INTERFACE -Wall -Wextra -Wshadow)

# Every build keeps line tables only (-g1): small enough uncompressed, and compressing them cost a
# tenth of each compile.

if(STUDIO_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  # GCC's flow analysis under the sanitizers' instrumentation reports std::regex's own moved-from
  # states as maybe uninitialised; the release build keeps the warning.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
  add_link_options(-fsanitize=address,undefined)
endif()

# Threads everywhere: most libraries already get -pthread through their dependencies, and one
# setting for all lets them share one precompiled header (it defines _REENTRANT).
add_compile_options(-pthread)
include(PrecompiledHeaders)

# Adds each listed folder that already holds a CMakeLists.txt, in the order given.
function(project_add_subdirectories)
  foreach(dir IN LISTS ARGN)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${dir}/CMakeLists.txt)
      add_subdirectory(${dir})
    endif()
  endforeach()
endfunction()

# project_add_library(NAME SOURCES ... DEPS ...): a static library with the project's warnings,
# its include root at the repository top (headers are included as "app/foundation/X.h").
function(project_add_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    return()  # a folder whose sources have not been written yet builds nothing
  endif()
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE project_warnings)
  project_use_library_pch(${name})
endfunction()

# project_add_test(NAME SOURCES ... DEPS ...): one GoogleTest executable registered with ctest.
function(project_add_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_SOURCES)
    return()
  endif()
  foreach(dep IN LISTS ARG_DEPS)
    if(NOT TARGET ${dep})
      message(FATAL_ERROR "test ${name} needs target ${dep}, which is not defined")
    endif()
  endforeach()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main
                                        project_warnings)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR})
  project_use_test_optimisation(${name})
  project_use_test_pch(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
                       PROPERTIES ENVIRONMENT "STUDIO_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
endfunction()

# Copies every file of the calling folder's documents/ to <build>/resources/<destination>/
# (re-copied when it changes), where UI documents and sheets name each other.
function(project_copy_documents destination)
  file(GLOB documents CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR}/documents
       ${CMAKE_CURRENT_SOURCE_DIR}/documents/*)
  foreach(document IN LISTS documents)
    configure_file(documents/${document} ${PROJECT_BINARY_DIR}/resources/${destination}/${document} COPYONLY)
  endforeach()
endfunction()
