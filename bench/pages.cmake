# The page services: the hover routine with the pointer tracker's pick and the tooltip's placement
# on a 2,000-element document, counted with the allocation counter (nothing may be allocated while
# the hover owner stays the same).
if(TARGET appweave_pages)
  project_add_bench(bench_pages
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/pages.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/AllocationCounter.cpp
    DEPS appweave_pages)
endif()
