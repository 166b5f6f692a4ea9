# The .deb's control fields: its name, version and architecture, and the
# run-time dependencies dpkg-shlibdeps found for the library and the command.
file(READ ${CONTROL} fields)
foreach(expected "Package: dampmatch\n" "Version: ${VERSION}\n" "Architecture: ${ARCHITECTURE}\n"
                 "Depends: [^\n]*libc6" "Depends: [^\n]*libstdc\\+\\+6" "Recommends: gnuplot-nox\n")
  if(NOT fields MATCHES "${expected}")
    message(FATAL_ERROR "the .deb's control fields lack '${expected}':\n${fields}")
  endif()
endforeach()
