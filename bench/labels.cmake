# A map opened with its project tables and drawn with every label on, beside the same map
# drawn with the labels off; it also writes the map and tables that bench/startpaint.sh
# starts the program on (bench/README.md).
if(QM_BUILD_GUI)
  add_executable(bench_labels labels_main.cpp)
  target_link_libraries(bench_labels PRIVATE qm_app qm_mapio qm_map qm_db qm_geo qm_core_qt qm_core Qt6::Widgets)
  target_compile_definitions(bench_labels PRIVATE QM_SHARE_DIR="${QM_SHARE_DIR}")
  add_dependencies(bench_labels qm_share)
  qm_warnings(bench_labels)
endif()
