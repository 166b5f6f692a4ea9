# Writes the dampmatch man page with help2man: the command's --help, then the
# --help of every subcommand it lists, each in a section of its own.
#   cmake -DCOMMAND=dampmatch -DHELP2MAN=help2man -DVERSION=x.y.z -DOUTPUT=dampmatch.1 -P man_page.cmake
execute_process(COMMAND ${COMMAND} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${COMMAND} --help failed")
endif()

# Subcommands are the indented first words under "Subcommands:".
string(FIND "${help}" "\nSubcommands:" start)
set(subcommands)
if(NOT start EQUAL -1)
  string(SUBSTRING "${help}" ${start} -1 listed)
  string(FIND "${listed}" "\n\n" end)
  string(SUBSTRING "${listed}" 0 ${end} listed)
  string(REGEX MATCHALL "\n  [a-z][a-z0-9-]*" names "${listed}")
  foreach(name IN LISTS names)
    string(STRIP "${name}" name)
    list(APPEND subcommands ${name})
  endforeach()
endif()

# help2man takes extra sections from an include file: "[NAME]" then roff.
set(sections "")
foreach(subcommand IN LISTS subcommands)
  execute_process(COMMAND ${COMMAND} ${subcommand} --help OUTPUT_VARIABLE text RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${COMMAND} ${subcommand} --help failed")
  endif()
  string(REPLACE "\\" "\\e" text "${text}")
  # Lines that roff or help2man would take for requests or section names.
  string(REGEX REPLACE "(^|\n)([.'[])" "\\1\\\\&\\2" text "${text}")
  string(TOUPPER "${subcommand}" title)
  string(APPEND sections "[DAMPMATCH ${title}]\n.nf\n${text}\n.fi\n\n")
endforeach()
file(WRITE ${OUTPUT}.sections "${sections}")

execute_process(
  COMMAND ${HELP2MAN} --no-info --section=1 --version-string=${VERSION}
          "--name=hysteretic soil model: check curve sets, drive the model, run site-response analyses"
          --include=${OUTPUT}.sections --output=${OUTPUT} ${COMMAND}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "help2man failed on ${COMMAND}")
endif()
