# Helpers that turn the folder layout into targets, so that adding a file needs no edit here.

include(${CMAKE_CURRENT_LIST_DIR}/layer_order.cmake)

set(QV_LAYERS "")

# qv_layer(name [USES layer...]): src/<name>/*.cpp as the static library qv_<name>, linking the
# layers it uses (by default the nearest built layer below it). A layer it uses must sit below it.
function(qv_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "USES")
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${name}/*.cpp)
  if(NOT srcs)
    return()
  endif()
  list(FIND QV_LAYER_ORDER ${name} rank)
  if(rank LESS 0)
    message(FATAL_ERROR "qv_layer: ${name} is not in QV_LAYER_ORDER")
  endif()
  if(NOT arg_USES AND QV_LAYERS)
    list(GET QV_LAYERS -1 below)
    string(REPLACE "qv_" "" below ${below})
    set(arg_USES ${below})
  endif()
  add_library(qv_${name} STATIC ${srcs})
  target_include_directories(qv_${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  foreach(used ${arg_USES})
    list(FIND QV_LAYER_ORDER ${used} used_rank)
    if(used_rank LESS 0 OR NOT used_rank LESS rank)
      message(FATAL_ERROR "qv_layer: ${name} may use only layers below it, not ${used}")
    endif()
    target_link_libraries(qv_${name} PUBLIC qv_${used})
  endforeach()
  set(QV_LAYERS ${QV_LAYERS} qv_${name} PARENT_SCOPE)
endfunction()

# The highest layer a source file includes from ("platform" when none), in out_var.
function(qv_highest_included_layer file out_var)
  file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
  set(highest 0)
  foreach(line ${includes})
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z_]+)/.*" "\\1" layer "${line}")
    list(FIND QV_LAYER_ORDER ${layer} rank)
    if(rank GREATER highest)
      set(highest ${rank})
    endif()
  endforeach()
  list(GET QV_LAYER_ORDER ${highest} layer)
  set(${out_var} ${layer} PARENT_SCOPE)
endfunction()

# The library of the given layer, or of the nearest built layer below it, in out_var.
function(qv_library_for layer out_var)
  list(FIND QV_LAYER_ORDER ${layer} rank)
  while(rank GREATER_EQUAL 0)
    list(GET QV_LAYER_ORDER ${rank} candidate)
    if(TARGET qv_${candidate})
      set(${out_var} qv_${candidate} PARENT_SCOPE)
      return()
    endif()
    math(EXPR rank "${rank} - 1")
  endwhile()
  message(FATAL_ERROR "no layer library at or below ${layer}")
endfunction()

# A program that links only the layers it includes from: the highest of them and, through it,
# everything below.
function(qv_link_included target src)
  qv_highest_included_layer(${src} layer)
  qv_library_for(${layer} library)
  target_link_libraries(${target} PRIVATE ${library})
endfunction()

# tests/<layer>/*.cpp as test_<layer>, linking that layer and those below it; a folder that is
# not a layer (data) tests the whole program and links the top. tests/support/*.cpp joins the
# test programs of the layers at or above the highest layer it includes from.
function(qv_tests)
  file(GLOB support CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
  list(GET QV_LAYERS -1 top)
  string(REPLACE "qv_" "" top ${top})
  file(GLOB dirs LIST_DIRECTORIES true ${CMAKE_SOURCE_DIR}/tests/*)
  foreach(dir ${dirs})
    get_filename_component(name ${dir} NAME)
    if(NOT IS_DIRECTORY ${dir} OR name STREQUAL "fixtures" OR name STREQUAL "support")
      continue()
    endif()
    file(GLOB srcs CONFIGURE_DEPENDS ${dir}/*.cpp)
    if(NOT srcs)
      continue()
    endif()
    set(layer ${name})
    if(NOT name IN_LIST QV_LAYER_ORDER)
      set(layer ${top})
    endif()
    list(FIND QV_LAYER_ORDER ${layer} rank)
    foreach(file ${support})
      qv_highest_included_layer(${file} support_layer)
      list(FIND QV_LAYER_ORDER ${support_layer} support_rank)
      if(NOT support_rank GREATER rank)
        list(APPEND srcs ${file})
      endif()
    endforeach()
    add_executable(test_${name} ${srcs})
    target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
    target_compile_definitions(test_${name} PRIVATE
      QV_FIXTURES="${CMAKE_SOURCE_DIR}/tests/fixtures"
      QV_DATA="${CMAKE_SOURCE_DIR}/data"
      QV_BINARY="$<TARGET_FILE:quorvane>")
    qv_library_for(${layer} library)
    target_link_libraries(test_${name} PRIVATE ${library} GTest::gtest GTest::gtest_main)
    if(layer STREQUAL top)
      # The whole-program tests run the program itself.
      add_dependencies(test_${name} quorvane)
    endif()
    if(name STREQUAL "shell" OR name STREQUAL "screens")
      # The window tests talk to the X server directly, as a window manager or a user would.
      target_link_libraries(test_${name} PRIVATE PkgConfig::X11 PkgConfig::XTST)
    endif()
    gtest_discover_tests(test_${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
      WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
    list(APPEND programs "$<TARGET_FILE:test_${name}>")
  endforeach()
  # Every parameterised case is named by what it is, so that CTest finds it again next build.
  string(JOIN "|" joined_programs ${programs})
  add_test(NAME case_names
    COMMAND ${CMAKE_COMMAND} "-DQV_TEST_PROGRAMS=${joined_programs}"
      -P ${CMAKE_SOURCE_DIR}/cmake/check_test_names.cmake)
  # Every include under src/ names its own layer or one below it, so header-only uses are held
  # to the order as well as calls.
  add_test(NAME include_order
    COMMAND ${CMAKE_COMMAND} -DQV_SOURCE_DIR=${CMAKE_SOURCE_DIR}
      -P ${CMAKE_SOURCE_DIR}/cmake/check_include_order.cmake)
endfunction()

# bench/*.cpp, one benchmark program each.
function(qv_benches)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*.cpp)
  foreach(src ${srcs})
    get_filename_component(name ${src} NAME_WE)
    add_executable(${name} ${src})
    target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
    qv_link_included(${name} ${src})
    target_link_libraries(${name} PRIVATE benchmark::benchmark)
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
    # Targets that run on the bundled models, robots and programs copy them from here.
    target_compile_definitions(${name} PRIVATE QV_DATA="${CMAKE_SOURCE_DIR}/data")
    qv_link_included(${name} ${src})
  endforeach()
endfunction()
