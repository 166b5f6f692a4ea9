# The packages CPack makes from the install tree: a .deb on Linux, a zip for
# Windows users from the cross build. `cpack --preset deb` / `--preset zip`.
set(CPACK_PACKAGE_NAME dampmatch)
set(CPACK_PACKAGE_VENDOR "dampmatch developers")
set(CPACK_PACKAGE_CONTACT "dampmatch developers")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "Damping-matched hysteretic soil model for one-dimensional site-response analysis")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_PACKAGE_DIRECTORY ${PROJECT_BINARY_DIR}/packages)
# Debug information stays in the build tree; the packages carry the programs.
set(CPACK_STRIP_FILES ON)

if(WIN32)
  set(CPACK_GENERATOR ZIP)
  set(CPACK_PACKAGE_FILE_NAME dampmatch-${PROJECT_VERSION}-windows-x64)
  set(CPACK_INCLUDE_TOPLEVEL_DIRECTORY ON)
else()
  set(CPACK_GENERATOR DEB)
  set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
  set(CPACK_DEBIAN_PACKAGE_SECTION science)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  set(CPACK_DEBIAN_PACKAGE_RECOMMENDS gnuplot-nox)
  # The Python package, when the build made it, runs on Debian's python3 with these.
  if(DAMPMATCH_BUILD_PYTHON)
    set(CPACK_DEBIAN_PACKAGE_SUGGESTS "python3-numpy, python3-distributed, python3-tqdm")
  endif()
  # The extended description; the summary above is its first line.
  set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"A shared library that a site-response host program loads as a user-defined
soil model: 15 strains with G/Gmax and damping ratios per layer become a
spline backbone and unload/reload branches that dissipate the given damping.
Also the dampmatch command, which checks curve sets and measures what the
model does with them, the C++ host layer as a static library, and the CMake
package and pkg-config file for host authors.")
endif()
include(CPack)
