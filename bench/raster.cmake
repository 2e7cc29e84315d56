# Rasters: tiling a 10 000 x 10 000 TIFF (time and peak memory) beside gdal_translate with
# gdaladdo making a tiled JPEG GeoTIFF with overviews, and drawing the tiled raster into a
# 1920 x 1080 QImage at three zooms, the tile cache cold and warm.
if(QM_BUILD_GUI)
  find_program(QM_BENCH_GDAL_TRANSLATE gdal_translate)
  find_program(QM_BENCH_GDALADDO gdaladdo)
  add_executable(bench_raster raster_bench.cpp)
  target_link_libraries(bench_raster PRIVATE qm_georef qm_core_qt qm_core benchmark::benchmark Qt6::Gui)
  target_compile_definitions(bench_raster PRIVATE QM_GDAL_TRANSLATE="${QM_BENCH_GDAL_TRANSLATE}"
                                                  QM_GDALADDO="${QM_BENCH_GDALADDO}")
  qm_warnings(bench_raster)
endif()
