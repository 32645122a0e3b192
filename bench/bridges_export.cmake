# Take export: a 10-minute take (36,000 frames x 55 bones, a synthetic walk) written as BVH and as
# FBX, with the process's peak memory.
if(TARGET appweave_bridges AND TARGET test_fixtures_avatar AND TARGET take_synth AND TARGET platform_modelimport)
  project_add_bench(bench_bridges_export
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/bridges_export.cpp
            ${PROJECT_SOURCE_DIR}/tests/app/bridges/ExportSupport.cpp
    DEPS appweave_bridges test_fixtures_avatar take_synth platform_modelimport)
endif()
