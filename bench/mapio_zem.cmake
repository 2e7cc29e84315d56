# ZEM exchange file: writing and reading a generated enterprise of about 30 000 contours and
# its tables (about 50 MB) beside a line-splitting pass, and the whole import.
add_executable(mapio_zem_bench mapio_zem_bench.cpp)
target_link_libraries(mapio_zem_bench PRIVATE qm_mapio qm_map qm_geo qm_core benchmark::benchmark)
target_compile_definitions(mapio_zem_bench PRIVATE QM_SHARE_DIR="${QM_SHARE_DIR}")
add_dependencies(mapio_zem_bench qm_share)
qm_warnings(mapio_zem_bench)
