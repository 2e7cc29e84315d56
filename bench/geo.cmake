# Coordinate systems: projection throughput beside PROJ's proj_trans (PROJ is linked only here).
find_package(PROJ CONFIG REQUIRED)
add_executable(geo_bench geo_bench.cpp)
target_link_libraries(geo_bench PRIVATE qm_geo qm_core benchmark::benchmark PROJ::proj)
qm_warnings(geo_bench)
