# dampmatch.exe site in a console shows its progress line, and through a pipe
# it does not. Under wine a program whose standard output is a terminal gets
# a console, so the run is given a pseudo-terminal by script(1). The profile
# is fine enough for the run to take the second after which the line shows.
#   cmake -DWINE=... -DCOMMAND=dampmatch.exe -DWORK=dir -P progress_in_a_console.cmake
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
file(WRITE ${WORK}/fine.toml "[[layer]]\nthickness = 90.0\nunit_weight = 18.0\nvs = 200.0\ncurves = \"example\"\n"
  "[bedrock]\nvs = 760.0\nunit_weight = 22.0\n[discretization]\nmax_frequency = 50\nwavelength_fraction = 0.05\n")
find_program(SCRIPT script REQUIRED)
execute_process(
  COMMAND ${SCRIPT} -qec "'${WINE}' '${COMMAND}' site '${WORK}/fine.toml' --out '${WORK}/console'" /dev/null
  OUTPUT_VARIABLE console RESULT_VARIABLE console_status)
execute_process(COMMAND ${WINE} ${COMMAND} site ${WORK}/fine.toml --out ${WORK}/pipe
  OUTPUT_VARIABLE pipe RESULT_VARIABLE pipe_status)
if(NOT console_status EQUAL 0 OR NOT pipe_status EQUAL 0)
  message(FATAL_ERROR "site failed: ${console_status} in the console, ${pipe_status} through a pipe")
endif()
# Wine's console draws with cursor movements; without them the text remains.
string(ASCII 27 escape)
string(REGEX REPLACE "${escape}\\[[?0-9;]*[A-Za-z]" "" console "${console}")
if(NOT console MATCHES "analysing:")
  message(FATAL_ERROR "no progress line in the console:\n${console}")
endif()
if(pipe MATCHES "analysing:")
  message(FATAL_ERROR "a progress line through a pipe:\n${pipe}")
endif()
