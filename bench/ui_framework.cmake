# The UI framework: an idle frame of a panel with 500 bound fields (watchers) and a message view,
# counted with the allocation counter (it must allocate nothing once warm), and a burst of posted
# messages drained by the view.
if(TARGET appweave_ui_framework)
  project_add_bench(bench_ui_framework
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/ui_framework.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/AllocationCounter.cpp
    DEPS appweave_ui_framework)
endif()
