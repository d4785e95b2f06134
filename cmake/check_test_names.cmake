# Fails when a test program has a parameterised case that gtest can name only by its raw bytes.
# CTest names such a case by those bytes, padding and pointers included, so the name changes from
# build to build and `ctest -R` or `--rerun-failed` no longer find it; a case type has a PrintTo
# and its suite a name generator (tests/support/case_names.h).
# Run as: cmake "-DQV_TEST_PROGRAMS=<program>|<program>..." -P check_test_names.cmake

string(REPLACE "|" ";" programs "${QV_TEST_PROGRAMS}")
set(faults 0)
foreach(program ${programs})
  execute_process(COMMAND ${program} --gtest_list_tests
    OUTPUT_VARIABLE listing ERROR_VARIABLE errors RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${program} --gtest_list_tests ended with ${result}: ${errors}")
  endif()
  # One list item a line; a ';' in a case's printed value would split its line.
  string(REPLACE ";" "," listing "${listing}")
  string(REPLACE "\n" ";" lines "${listing}")
  get_filename_component(name ${program} NAME)
  foreach(line ${lines})
    if(line MATCHES "^[^ ]")
      string(REGEX REPLACE " .*" "" suite "${line}")  # "Prefix/Suite."
    elseif(line MATCHES "^  ([^ ]+).*[0-9]+-byte object <")
      message("${name}: ${suite}${CMAKE_MATCH_1} is named by its bytes")
      math(EXPR faults "${faults} + 1")
    endif()
  endforeach()
endforeach()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} case(s) have no name of their own")
endif()
list(LENGTH programs count)
message("every parameterised case of ${count} test programs is named by what it is")
