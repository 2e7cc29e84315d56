# Shapefile exchange: writing 20 000 sub-compartments beside ogr2ogr writing the same polygons
# from GeoJSON, and reading a Shapefile of 1 000 000 vertices beside ogr2ogr into memory.
add_executable(mapio_exchange_bench mapio_exchange_bench.cpp)
target_link_libraries(mapio_exchange_bench PRIVATE qm_mapio qm_map qm_geo qm_core benchmark::benchmark)
qm_warnings(mapio_exchange_bench)
