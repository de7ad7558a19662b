# Runs one engine example and compares what it prints with its expected output: the examples are
# documentation, and a reader follows the output they show. The temporary folder's path is the
# only part that depends on the machine. Refresh an expected file by running the example into it.
execute_process(COMMAND ${EXAMPLE} RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${EXAMPLE} exited with ${status}\n${out}${err}")
endif()
string(REGEX REPLACE "[^ \n]*/quillor_example_files/" "TMP/quillor_example_files/" out "${out}${err}")
file(READ ${EXPECTED} want)
string(REGEX REPLACE "[^ \n]*/quillor_example_files/" "TMP/quillor_example_files/" want "${want}")
if(NOT out STREQUAL want)
  file(WRITE ${ACTUAL} "${out}")
  message(FATAL_ERROR "${EXAMPLE} printed something other than ${EXPECTED} (written to ${ACTUAL}):\n${out}")
endif()
