# The application core: the workspace index saved (with its flushes) and loaded with 1,000 takes,
# and a 36,000-record take captured through a character with the real IK rig.
if(TARGET appweave_core AND TARGET test_fixtures_avatar)
  project_add_bench(bench_app_core
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/app_core.cpp
            ${PROJECT_SOURCE_DIR}/tests/app/ik/IkTestSupport.cpp
    DEPS appweave_core test_fixtures_avatar)
endif()
