# The sub-compartment form on a generated project (20 000 sub-compartments, 150 000
# tree-species rows): opening, "Следващ" moves, and the tree-species query of a move beside a
# key search on the same table.
if(QM_BUILD_GUI)
  add_executable(forest_forms_bench forest_forms_bench.cpp $<TARGET_OBJECTS:qm_bench_qtmain>)
  target_link_libraries(forest_forms_bench PRIVATE qm_forest_forms qm_forest qm_db qm_core benchmark::benchmark
                                                   Qt6::Widgets)
  target_compile_definitions(forest_forms_bench PRIVATE QM_SHARE_DIR="${QM_SHARE_DIR}")
  add_dependencies(forest_forms_bench qm_share)
  qm_warnings(forest_forms_bench)
endif()
