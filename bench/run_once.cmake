# Runs a benchmark program once, briefly, as the test suite's check that it
# still runs:
#   cmake -DPROGRAM=... -DOUT=file.json [-DFILTER=regex] [-DX_SERVER=ON]
#         -P run_once.cmake
# (X_SERVER: under xvfb-run). It fails when the program fails or crashes,
# when it ended before its benchmarks had finished, when it ran no
# benchmark, and when a benchmark ended in an error (SkipWithError) or ran
# no iteration.
if(NOT PROGRAM OR NOT OUT)
  message(FATAL_ERROR "run_once.cmake: PROGRAM and OUT are needed")
endif()
file(REMOVE ${OUT})
set(arguments --benchmark_min_time=0.000001 --benchmark_out=${OUT} --benchmark_out_format=json)
if(FILTER)
  list(APPEND arguments --benchmark_filter=${FILTER})
endif()
set(ENV{QUARN_BENCH_QUICK} 1)
set(launcher "")
if(X_SERVER)
  set(launcher xvfb-run -a -s "-screen 0 1600x1000x24")
endif()
execute_process(COMMAND ${launcher} ${PROGRAM} ${arguments} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ended with ${result}")
endif()
if(NOT EXISTS ${OUT})
  message(FATAL_ERROR "${PROGRAM} wrote no results")
endif()
file(READ ${OUT} json)
string(JSON count ERROR_VARIABLE error LENGTH "${json}" benchmarks)
# The results are written as the benchmarks run and closed at the end: a
# program that ended in the middle (the code under test ended the process
# with status 0) leaves them unfinished.
if(error)
  message(FATAL_ERROR "${PROGRAM} ended before its benchmarks had finished: its results do not read (${error})")
endif()
if(count EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} ran no benchmark")
endif()
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON name GET "${json}" benchmarks ${i} name)
  string(JSON failed ERROR_VARIABLE none GET "${json}" benchmarks ${i} error_occurred)
  if(failed)
    string(JSON message ERROR_VARIABLE none GET "${json}" benchmarks ${i} error_message)
    message(FATAL_ERROR "${name}: ${message}")
  endif()
  string(JSON iterations GET "${json}" benchmarks ${i} iterations)
  if(NOT iterations GREATER 0)
    message(FATAL_ERROR "${name} ran no iteration")
  endif()
  message(STATUS "${name}: ${iterations} iteration(s)")
endforeach()
