# The studio view, second half: the allowed-bone rule of the joint lists over a 200-bone avatar.
if(TARGET appweave_studio)
  project_add_bench(bench_ui_studio_opening
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_studio_opening.cpp
    DEPS appweave_studio)
endif()
