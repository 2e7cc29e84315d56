# Map lines and contours: area and point location on a 100 000-vertex contour; painting
# 100 000 lines of every style on the recording canvas.
add_executable(map_lines_bench map_lines_bench.cpp)
target_link_libraries(map_lines_bench PRIVATE qm_map qm_geo qm_core benchmark::benchmark)
qm_warnings(map_lines_bench)
