# Cadastral exchange file: reading a generated 4.00 file of 50 000 parcels (about 60 MB)
# into a cadastral map without tables and the whole import with its tables, beside a
# line-splitting pass; the peak memory of the reading.
add_executable(cadastre_cadfile_bench cadastre_cadfile_bench.cpp)
target_link_libraries(cadastre_cadfile_bench PRIVATE qm_cadastre qm_mapio qm_map qm_geo qm_core benchmark::benchmark)
qm_warnings(cadastre_cadfile_bench)
