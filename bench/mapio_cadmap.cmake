# Cadastral map file: writing, reading and opening a generated map of about 200 000 lines
# and 50 000 contours, and the memory a read map takes per byte of its file.
add_executable(mapio_cadmap_bench mapio_cadmap_bench.cpp)
target_link_libraries(mapio_cadmap_bench PRIVATE qm_mapio qm_map qm_db qm_geo qm_core benchmark::benchmark)
qm_warnings(mapio_cadmap_bench)
