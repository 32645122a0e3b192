# One camera view's frame: ViewportRenderer.RenderViews of a 1440 x 1080 picture with 8 objects'
# 200-point contours, body and hand keypoint skeletons and hand boxes, into a 1440 x 1080 view;
# serial and with the rasteriser's tiles on the thread pool, with allocations counted over 100
# warm frames; and the picture alone (upload and copy). Then the studio's main camera at 1280 x 720
# through the views' pipeline (picture copy, outline of a 20,000-triangle avatar, floor markers,
# ground ring, 11 polyline sets), with and without the outline and the copy. Last, a frame whose
# one contour is large: a noisy 8,192-point outline (filled) and a 65,536-point outline crossing
# itself all along (past the fill budget: outlined only).
if(TARGET appweave_viewport AND TARGET platform_parallel)
  project_add_bench(bench_viewport_frame
    SOURCES ${CMAKE_CURRENT_LIST_DIR}/viewport_frame.cpp
            ${PROJECT_SOURCE_DIR}/tests/support/AllocationCounter.cpp
    DEPS appweave_viewport platform_parallel)
endif()
