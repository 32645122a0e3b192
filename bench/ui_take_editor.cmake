# The take editor's timeline on a one-hour take: gap markers, the gap lane, a playing frame.
if(TARGET appweave_browser)
  project_add_bench(bench_ui_take_editor
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_take_editor.cpp
    DEPS appweave_browser)
endif()
