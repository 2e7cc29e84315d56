# Whole-map operations: control-point transformation and coordinate-system conversion of a
# million vertices (beside PROJ's proj_trans on the same points), line levels of 200 000 lines,
# parcel shares of 5 000 sub-compartments with 20 000 parcels.
find_package(PROJ CONFIG REQUIRED)
add_executable(wholemap_bench wholemap_bench.cpp)
target_link_libraries(wholemap_bench PRIVATE qm_mapio qm_georef qm_map qm_geo qm_core benchmark::benchmark PROJ::proj)
qm_warnings(wholemap_bench)
