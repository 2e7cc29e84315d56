# The parcel card on a generated territory of 100 000 parcels: 1 000 "Следващ" moves.
if(QM_BUILD_GUI)
  add_executable(cadastre_cards_bench cadastre_cards_bench.cpp $<TARGET_OBJECTS:qm_bench_qtmain>)
  target_link_libraries(cadastre_cards_bench PRIVATE qm_cadastre_forms qm_cadastre qm_mapio qm_map qm_db qm_core
                                                     benchmark::benchmark Qt6::Widgets)
  target_compile_definitions(cadastre_cards_bench PRIVATE QM_SHARE_DIR="${QM_SHARE_DIR}")
  add_dependencies(cadastre_cards_bench qm_share)
  qm_warnings(cadastre_cards_bench)
endif()
