# An installed tree holds every file of installed_files.cmake, its library
# carries the soname, and the library's export table holds the five entry
# points only.
#   cmake -DPREFIX=... -DLIBDIR=... -DVERSION=... -DSOVERSION=... -P check_installed_tree.cmake
include(${CMAKE_CURRENT_LIST_DIR}/installed_files.cmake)
set(missing)
foreach(file IN LISTS installed_files)
  if(NOT EXISTS ${PREFIX}/${file})
    list(APPEND missing ${file})
  endif()
endforeach()
if(missing)
  message(FATAL_ERROR "missing from ${PREFIX}: ${missing}")
endif()

set(library ${PREFIX}/${LIBDIR}/libdampmatch.so.${VERSION})
execute_process(COMMAND objdump -p ${library} OUTPUT_VARIABLE headers RESULT_VARIABLE status)
if(NOT status EQUAL 0 OR NOT headers MATCHES "SONAME +libdampmatch\\.so\\.${SOVERSION}\n")
  message(FATAL_ERROR "${library} does not carry the soname libdampmatch.so.${SOVERSION}")
endif()
set(LIBRARY ${library})
include(${CMAKE_CURRENT_LIST_DIR}/../check_exports.cmake)
list(LENGTH installed_files count)
message(STATUS "${PREFIX}: all ${count} files present, soname and exports as they should be")
