# Forest map document: drawing 200 000 lines and 20 000 sub-compartments into a 1920 x 1080
# QImage, nearest-element searches and memory per 100 000 vertices. Reads the fonts and the
# nomenclature the build generates.
if(QM_BUILD_GUI)
  add_executable(map_document_bench map_document_bench.cpp)
  target_link_libraries(map_document_bench PRIVATE qm_map qm_geo qm_core_qt qm_core benchmark::benchmark Qt6::Gui)
  target_compile_definitions(map_document_bench PRIVATE QM_SHARE_DIR="${QM_SHARE_DIR}")
  add_dependencies(map_document_bench qm_share)
  qm_warnings(map_document_bench)
endif()
