# The simulator is deterministic across processors: each script gives the same exit status,
# standard output and standard error on the desktop's quillor-sim and on the cross-built one
# under its emulator. Both play it with a `dump` after every command once launched and every
# EVERY frames within a `frames N`, so that states in the middle of animations (where a
# rounding difference shows first) are compared too, to the last digit, as well as the end.
#   -DEVERY=<frames>     frames between dumps within `frames N` (default 8)
#   -DSCRIPTS=<files>    the scripts, or
#   -DREPLAY=<level-replay> -DSHARD=K/N   the desktop level-replay writes the scripts of that
#                        shard of every level's plan, plain and mirrored, first
# Called as: cmake -DHOST_SIM=<desktop quillor-sim> -DCROSS_SIM=<cross quillor-sim>
#                  -DEMULATOR=<qemu> -DASSETS=<dir> -DWORK=<dir> ... -P same_on_both.cmake
foreach(program HOST_SIM REPLAY)
  if(DEFINED ${program} AND NOT EXISTS "${${program}}")
    message(FATAL_ERROR "no desktop program at ${${program}}: build the default preset first "
                        "(cmake --build --preset default --target quillor-sim level-replay)")
  endif()
endforeach()
file(MAKE_DIRECTORY "${WORK}")

if(REPLAY)
  string(REPLACE "/" "_of_" shard_name "${SHARD}")
  set(dir "${WORK}/replay_${shard_name}")
  file(REMOVE_RECURSE "${dir}")
  execute_process(COMMAND "${REPLAY}" --plain-and-mirrored --quiet --shard ${SHARD} --assets "${ASSETS}"
                          --write-scripts "${dir}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${REPLAY} --shard ${SHARD}: exit ${status}\n${out}${err}")
  endif()
  file(GLOB SCRIPTS "${dir}/*.sim")
endif()
list(LENGTH SCRIPTS count)
if(count EQUAL 0)
  message(FATAL_ERROR "no scripts to compare")
endif()

if(NOT EVERY)
  set(EVERY 8)
endif()

# Writes SCRIPT with the dumps added to OUT (both sides play that file, so a script error names
# the same line on both).
function(with_dumps script out)
  file(READ "${script}" text)
  string(REPLACE ";" "\\;" text "${text}")
  string(REPLACE "\n" ";" lines "${text}")
  set(result "")
  set(launched FALSE)
  foreach(line IN LISTS lines)
    string(STRIP "${line}" command)
    if(launched AND command MATCHES "^frames +([0-9]+)$")
      set(left ${CMAKE_MATCH_1})
      while(left GREATER EVERY)
        string(APPEND result "frames ${EVERY}\ndump\n")
        math(EXPR left "${left} - ${EVERY}")
      endwhile()
      string(APPEND result "frames ${left}\ndump\n")
      continue()
    endif()
    string(APPEND result "${line}\n")
    if(command MATCHES "^(launch|restart)( |$)")
      set(launched TRUE)
    endif()
    if(launched AND NOT command STREQUAL "" AND NOT command MATCHES "^(#|expect |dump$)")
      string(APPEND result "dump\n")
    endif()
  endforeach()
  file(WRITE "${out}" "${result}")
endfunction()

set(differ "")
foreach(script ${SCRIPTS})
  get_filename_component(stem "${script}" NAME_WE)
  set(input "${WORK}/${stem}.with_dumps.sim")
  with_dumps("${script}" "${input}")
  execute_process(COMMAND "${HOST_SIM}" --assets "${ASSETS}" "${input}"
                  RESULT_VARIABLE host_status OUTPUT_VARIABLE host_out ERROR_VARIABLE host_err)
  execute_process(COMMAND ${EMULATOR} "${CROSS_SIM}" --assets "${ASSETS}" "${input}"
                  RESULT_VARIABLE cross_status OUTPUT_VARIABLE cross_out ERROR_VARIABLE cross_err)
  if(host_out STREQUAL "" AND host_status EQUAL 0)
    message(FATAL_ERROR "${script}: the desktop simulator dumped nothing")
  endif()
  if(NOT host_status STREQUAL cross_status OR NOT host_out STREQUAL cross_out OR NOT host_err STREQUAL cross_err)
    string(APPEND differ "${script}: exit ${host_status} here, ${cross_status} there\n")
    file(WRITE "${WORK}/${stem}.desktop.json" "${host_out}${host_err}")
    file(WRITE "${WORK}/${stem}.cross.json" "${cross_out}${cross_err}")
    string(APPEND differ "  diff ${WORK}/${stem}.desktop.json ${WORK}/${stem}.cross.json\n")
  endif()
  file(REMOVE "${input}")
endforeach()
if(differ)
  message(FATAL_ERROR "end states differ between the processors:\n${differ}")
endif()
message("${count} scripts: the same exit status, dump and messages on both processors")
