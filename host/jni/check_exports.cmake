# Checks a cross-built JNI library against the desktop one and the Java classes: it is built for
# the target processor, and it exports exactly the JNI entry points (Java_* and JNI_On*) the
# desktop library does, among them every `native` method the Java classes declare.
# Called as: cmake -DREADELF=<readelf> -DLIB=<cross .so> -DDESKTOP_LIB=<desktop .so>
#                  -DMACHINE=<processor> -DSOURCES=<java files> -P check_exports.cmake
if(NOT EXISTS "${DESKTOP_LIB}")
  message(FATAL_ERROR "no desktop JNI library at ${DESKTOP_LIB}: build it first "
                      "(cmake --build --preset default --target quillor_jni)")
endif()

# The defined global functions a library exports under a JNI name, as a sorted list.
function(jni_exports lib out)
  execute_process(COMMAND "${READELF}" --dyn-syms -W "${lib}" RESULT_VARIABLE status
                  OUTPUT_VARIABLE table ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${READELF} cannot read ${lib}: ${err}")
  endif()
  string(REGEX MATCHALL "FUNC +GLOBAL +DEFAULT +[0-9]+ (Java_[A-Za-z0-9_]+|JNI_On[A-Za-z]+)" rows "${table}")
  set(names)
  foreach(row ${rows})
    string(REGEX REPLACE ".* " "" name "${row}")
    list(APPEND names ${name})
  endforeach()
  list(SORT names)
  set(${out} ${names} PARENT_SCOPE)
endfunction()

execute_process(COMMAND "${READELF}" -h "${LIB}" OUTPUT_VARIABLE header)
string(REGEX MATCH "Machine: +([^\n]*)" machine "${header}")
set(machine "${CMAKE_MATCH_1}")
if(MACHINE STREQUAL "aarch64" AND NOT machine STREQUAL "AArch64")
  message(FATAL_ERROR "${LIB} is built for ${machine}, not AArch64")
endif()

jni_exports("${LIB}" cross)
jni_exports("${DESKTOP_LIB}" desktop)
if(NOT cross STREQUAL desktop)
  set(only_cross ${cross})
  list(REMOVE_ITEM only_cross ${desktop})
  set(only_desktop ${desktop})
  list(REMOVE_ITEM only_desktop ${cross})
  message(FATAL_ERROR "JNI exports differ from the desktop library's:\n"
                      "  only in ${LIB}: ${only_cross}\n  only in ${DESKTOP_LIB}: ${only_desktop}")
endif()

# Every `native` method of the Java classes, under its JNI name (an underscore is written _1).
set(declared)
foreach(source ${SOURCES})
  get_filename_component(class "${source}" NAME_WE)
  file(STRINGS "${source}" lines REGEX "^[ \t]*([a-z]+[ \t]+)*native[ \t]")
  foreach(line ${lines})
    if(NOT line MATCHES "([A-Za-z0-9_]+)[ \t]*\\(")
      message(FATAL_ERROR "${source}: cannot read the native method in `${line}`")
    endif()
    string(REPLACE "_" "_1" method "${CMAKE_MATCH_1}")
    string(REPLACE "_" "_1" mangled_class "${class}")
    list(APPEND declared "Java_org_quillor_game_${mangled_class}_${method}")
  endforeach()
endforeach()
set(missing ${declared})
list(REMOVE_ITEM missing ${cross})
if(missing)
  message(FATAL_ERROR "${LIB} lacks native methods the Java classes declare: ${missing}")
endif()
list(LENGTH cross count)
list(LENGTH declared count_declared)
message("${LIB} (${machine}): ${count} JNI exports, the same as the desktop library's; "
        "all ${count_declared} native methods of the Java classes among them")
