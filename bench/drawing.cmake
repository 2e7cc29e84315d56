# Drawing through the world canvas into a 1920 x 1080 QImage: line segments and stroked
# texts. Reads the stroked fonts the build generates.
if(QM_BUILD_GUI)
  add_executable(bench_drawing drawing_bench.cpp)
  target_link_libraries(bench_drawing PRIVATE qm_core_qt qm_core benchmark::benchmark Qt6::Gui)
  target_compile_definitions(bench_drawing PRIVATE QM_SHARE_DIR="${QM_SHARE_DIR}")
  add_dependencies(bench_drawing qm_share)
  qm_warnings(bench_drawing)
endif()
