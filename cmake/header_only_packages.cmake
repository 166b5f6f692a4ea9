# The header-only libraries of the site library and the command, for the
# Windows cross build. Debian packages them for the build machine: their CMake
# files point at /usr/include, which must not reach the MinGW compiler (its
# C library headers are not glibc's), and toml++ is built there as a shared
# library. So each gets a package file of its own here, whose target carries
# an include directory holding that library's headers and nothing else.
set(dampmatch_header_only_root ${PROJECT_BINARY_DIR}/header_only)

# name: package name, target, version file of the Debian package, headers
# (a directory of /usr/include linked in by its name, or a directory taken
# as it is), compile definitions.
function(dampmatch_header_only_package name target version_file headers definitions)
  set(dir ${dampmatch_header_only_root}/${name})
  if(IS_ABSOLUTE "${headers}")
    set(include_dir ${headers})
  else()
    set(include_dir ${dir}/include)
    file(MAKE_DIRECTORY ${include_dir})
    file(CREATE_LINK /usr/include/${headers} ${include_dir}/${headers} SYMBOLIC)
  endif()
  file(WRITE ${dir}/${name}Config.cmake
"if(NOT TARGET ${target})
  add_library(${target} INTERFACE IMPORTED)
  set_target_properties(${target} PROPERTIES
    INTERFACE_INCLUDE_DIRECTORIES \"${include_dir}\"
    INTERFACE_COMPILE_DEFINITIONS \"${definitions}\")
endif()
")
  file(WRITE ${dir}/${name}ConfigVersion.cmake "include(\"${version_file}\")\n")
  set(${name}_DIR ${dir} CACHE PATH "Header-only ${name} for the cross build" FORCE)
endfunction()

if(EXISTS /usr/share/cmake/CLI11/CLI11ConfigVersion.cmake)
  dampmatch_header_only_package(CLI11 CLI11::CLI11 /usr/share/cmake/CLI11/CLI11ConfigVersion.cmake CLI "")
endif()
if(EXISTS /usr/share/eigen3/cmake/Eigen3ConfigVersion.cmake)
  dampmatch_header_only_package(Eigen3 Eigen3::Eigen /usr/share/eigen3/cmake/Eigen3ConfigVersion.cmake
    /usr/include/eigen3 "")
endif()
file(GLOB dampmatch_toml_version /usr/lib/*/cmake/tomlplusplus/tomlplusplusConfigVersion.cmake)
if(dampmatch_toml_version)
  list(GET dampmatch_toml_version 0 dampmatch_toml_version)
  dampmatch_header_only_package(tomlplusplus tomlplusplus::tomlplusplus ${dampmatch_toml_version} toml++
    "TOML_HEADER_ONLY=1")
endif()
if(EXISTS /usr/share/cmake/nlohmann_json/nlohmann_jsonConfigVersion.cmake)
  dampmatch_header_only_package(nlohmann_json nlohmann_json::nlohmann_json
    /usr/share/cmake/nlohmann_json/nlohmann_jsonConfigVersion.cmake nlohmann "")
endif()
