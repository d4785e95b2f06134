# Helpers that turn the folder layout into targets, so that adding a file needs no edit here.

set(QV_LAYERS "")

# qv_layer(name): src/<name>/*.cpp as the static library qv_<name>.
function(qv_layer name)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  add_library(qv_${name} STATIC ${srcs})
  target_include_directories(qv_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  set(QV_LAYERS ${QV_LAYERS} qv_${name} PARENT_SCOPE)
endfunction()

# The program layer builds alone; every other layer may reach the two hubs (and calls back up
# through hooks), so the layers are linked as one group.
function(qv_link_all)
  add_library(qv_all INTERFACE)
  string(JOIN "," group ${QV_LAYERS})
  target_link_libraries(qv_all INTERFACE "$<LINK_GROUP:RESCAN,${group}>")
  foreach(layer ${QV_LAYERS})
    get_target_property(deps ${layer} INTERFACE_LINK_LIBRARIES)
    if(deps)
      target_link_libraries(qv_all INTERFACE ${deps})
    endif()
  endforeach()
  set(QV_LAYERS ${QV_LAYERS} PARENT_SCOPE)
endfunction()

# tests/<layer>/*.cpp as test_<layer>; tests/<layer>/*.cpp may share tests/support.
function(qv_tests)
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
  file(GLOB dirs LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/tests/*)
  foreach(dir ${dirs})
    get_filename_component(layer ${dir} NAME)
    if(NOT IS_DIRECTORY ${dir} OR layer STREQUAL "fixtures" OR layer STREQUAL "support")
      continue()
    endif()
    file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(NOT srcs)
      continue()
    endif()
    if(layer STREQUAL "program")
      # The interpreter's tests share nothing with the layers above it.
      add_executable(test_${layer} ${srcs})
    else()
      add_executable(test_${layer} ${srcs} ${support})
    endif()
    target_include_directories(test_${layer} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(test_${layer} PRIVATE
      QV_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
      QV_DATA="${CMAKE_SOURCE_DIR}/data"
      QV_BINARY="$<TARGET_FILE:quorvane>")
    if(layer STREQUAL "program")
      # The interpreter is tested with nothing above it.
      target_link_libraries(test_${layer} PRIVATE qv_program GTest::gtest GTest::gtest_main)
    else()
      target_link_libraries(test_${layer} PRIVATE qv_all GTest::gtest GTest::gtest_main)
      add_dependencies(test_${layer} quorvane)
    endif()
    if(layer STREQUAL "shell")
      # The window test talks to the X server directly, as a window manager would.
      target_link_libraries(test_${layer} PRIVATE PkgConfig::X11)
    endif()
    gtest_discover_tests(test_${layer} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
  endforeach()
endfunction()

# bench/*.cpp, one benchmark program each.
function(qv_benches)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
  foreach(src ${srcs})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PRIVATE qv_all benchmark::benchmark)
    target_compile_definitions(${name} PRIVATE QV_BENCH_DATA="${CMAKE_SOURCE_DIR}/data")
    if(TARGET PkgConfig::LUA)
      target_link_libraries(${name} PRIVATE PkgConfig::LUA)
      target_compile_definitions(${name} PRIVATE QV_HAVE_LUA=1)
    endif()
  endforeach()
endfunction()

# fuzz/*.cpp, one libFuzzer target each (clang).
function(qv_fuzzers)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*.cpp)
  foreach(src ${srcs})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src)
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} PRIVATE qv_all)
  endforeach()
endfunction()
