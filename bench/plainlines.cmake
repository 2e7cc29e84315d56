# The full redraw of 200 000 plain lines against gdal_rasterize of the same lines, and the
# peak memory of opening a map per byte of its file: bench_plainlines writes the data,
# bench_mapmemory measures an open; bench/plainlines_data.sh and bench/rasterize_plainlines.sh
# run the peers (bench/README.md).
add_library(qm_bench_plainlines STATIC plainlines.cpp)
target_include_directories(qm_bench_plainlines PUBLIC "${CMAKE_SOURCE_DIR}")
target_link_libraries(qm_bench_plainlines PUBLIC qm_mapio qm_map qm_geo qm_core)
qm_warnings(qm_bench_plainlines)
add_executable(bench_plainlines plainlines_main.cpp)
target_link_libraries(bench_plainlines PRIVATE qm_bench_plainlines)
qm_warnings(bench_plainlines)
add_executable(bench_mapmemory mapmemory_main.cpp)
target_link_libraries(bench_mapmemory PRIVATE qm_mapio qm_map qm_geo qm_core)
qm_warnings(bench_mapmemory)
# The window's side of the full redraw (and the first paint of any map): bench_redraw.
if(QM_BUILD_GUI)
  add_executable(bench_redraw redraw_main.cpp)
  target_link_libraries(bench_redraw PRIVATE qm_mapio qm_map qm_geo qm_core_qt qm_core Qt6::Gui)
  target_compile_definitions(bench_redraw PRIVATE QM_SHARE_DIR="${QM_SHARE_DIR}")
  add_dependencies(bench_redraw qm_share)
  qm_warnings(bench_redraw)
endif()
