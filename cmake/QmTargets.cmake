# Helpers that give every target of ours the same warnings and test set-up.

# Warnings for our own code; third-party headers come in as system includes.
function(qm_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wno-unused-parameter -Wshadow -Wconversion
                                            -Wnon-virtual-dtor -Woverloaded-virtual)
  # GCC 12 reports -Wrestrict inside std::string's own inlined copies at -O2 (GCC bugs
  # 105329 and 105651, mended in 13): nothing in our code overlaps, so the false report
  # is left out there.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    target_compile_options(${target} PRIVATE -Wno-restrict)
  endif()
  if(QM_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# qm_library(<name> SOURCES ... [DEPS ...] [PUBLIC_DEPS ...])
# A static library whose headers are included by their folder path from the source root,
# e.g. #include "core/programfolder.h".
function(qm_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PUBLIC_DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  # The folders of a layer show as source groups of its one library.
  source_group(TREE "${CMAKE_SOURCE_DIR}" FILES ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}" "${CMAKE_BINARY_DIR}/generated")
  if(ARG_PUBLIC_DEPS)
    target_link_libraries(${name} PUBLIC ${ARG_PUBLIC_DEPS})
  endif()
  if(ARG_DEPS)
    target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  endif()
  qm_warnings(${name})
endfunction()

# qm_layer_sources(<var> <folder>)
# Every .cpp of a layer's folder and its part folders, in file-name order, leaving out the
# window code of its forms/ and qt/ folders (a library of its own).
function(qm_layer_sources var folder)
  # Matched below the folder only, so that a checkout under a folder named forms builds.
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS RELATIVE "${folder}" "${folder}/*.cpp")
  list(FILTER sources EXCLUDE REGEX "(^|/)(forms|qt)/")
  list(SORT sources)
  list(TRANSFORM sources PREPEND "${folder}/")
  set(${var} ${sources} PARENT_SCOPE)
endfunction()

# qm_test(<name> LABEL <folder> SOURCES ... [LIBS ...] [QT])
# One GoogleTest executable; every test case is registered with CTest under the folder's
# label. QT gives the executable a main() that makes the QApplication first (tests that
# open windows run offscreen); such tests are only built when QM_BUILD_GUI is on.
function(qm_test name)
  cmake_parse_arguments(ARG "QT" "LABEL" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  if(ARG_QT)
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} qm_test_qtmain GTest::gtest GTest::gmock)
  else()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE QM_TEST_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
                                             QM_SHARE_DIR="${QM_SHARE_DIR}")
  qm_warnings(${name})
  include(GoogleTest)
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "${ARG_LABEL}"
    DISCOVERY_TIMEOUT 60)
endfunction()

# qm_automoc_where_needed(<folder>)
# Runs moc only for the targets whose sources (or the headers beside them) declare Qt
# meta-objects, walking every target defined under <folder>: the engine targets skip the
# moc step altogether. Called once, after every folder is added.
function(qm_automoc_where_needed folder)
  get_property(targets DIRECTORY "${folder}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "UTILITY" OR type STREQUAL "INTERFACE_LIBRARY")
      continue()
    endif()
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(sources ${target} SOURCES)
    foreach(source IN LISTS sources)
      cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${source_dir}")
      cmake_path(REPLACE_EXTENSION source LAST_ONLY ".h" OUTPUT_VARIABLE header)
      foreach(file IN ITEMS "${source}" "${header}")
        if(EXISTS "${file}")
          file(STRINGS "${file}" declared REGEX "Q_OBJECT|Q_GADGET|Q_NAMESPACE" LIMIT_COUNT 1)
          if(declared)
            set_target_properties(${target} PROPERTIES AUTOMOC ON)
            break()
          endif()
        endif()
      endforeach()
      get_target_property(automoc ${target} AUTOMOC)
      if(automoc)
        break()
      endif()
    endforeach()
  endforeach()
  get_property(subfolders DIRECTORY "${folder}" PROPERTY SUBDIRECTORIES)
  foreach(subfolder IN LISTS subfolders)
    qm_automoc_where_needed("${subfolder}")
  endforeach()
endfunction()
