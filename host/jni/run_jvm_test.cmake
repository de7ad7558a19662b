# Compiles the Java test hosts and runs HostTest in a JVM that loads the JNI library.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
execute_process(COMMAND "${JAVAC}" -d "${WORK}" ${SOURCES} RESULT_VARIABLE status ERROR_VARIABLE err)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "javac failed:\n${err}")
endif()
execute_process(COMMAND "${JAVA}" -Xcheck:jni -cp "${WORK}" org.quillor.game.HostTest "${LIB}" "${ASSETS}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
message("${out}")
if(NOT status EQUAL 0)
  message(FATAL_ERROR "HostTest failed (${status}):\n${out}\n${err}")
endif()
