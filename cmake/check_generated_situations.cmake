# Fails when a file of data/situations differs from what tools/gen_situations.py writes: the
# situations are edited in the generator, and a change made only in the data is lost at the
# next run of it.
# Run as: cmake -DQV_SOURCE_DIR=<source dir> -DQV_PYTHON=<python3> -DQV_OUT=<folder> -P ...

file(REMOVE_RECURSE ${QV_OUT})
execute_process(COMMAND ${QV_PYTHON} ${QV_SOURCE_DIR}/tools/gen_situations.py ${QV_OUT}
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "tools/gen_situations.py failed: ${result}")
endif()
file(GLOB generated RELATIVE ${QV_OUT} ${QV_OUT}/*.txt)
set(faults 0)
foreach(name ${generated})
  file(READ ${QV_OUT}/${name} want)
  set(have "")
  if(EXISTS ${QV_SOURCE_DIR}/data/situations/${name})
    file(READ ${QV_SOURCE_DIR}/data/situations/${name} have)
  endif()
  if(NOT have STREQUAL want)
    message("data/situations/${name} is not what tools/gen_situations.py writes")
    math(EXPR faults "${faults} + 1")
  endif()
endforeach()
if(faults GREATER 0)
  message(FATAL_ERROR "${faults} situation(s) differ from the generator: edit it and run it")
endif()
list(LENGTH generated count)
message("${count} situations are as the generator writes them")
