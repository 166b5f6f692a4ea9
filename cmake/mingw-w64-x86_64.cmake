# Cross-builds the library as a 64-bit Windows DLL with Debian's MinGW-w64
# (g++-mingw-w64-x86-64-posix).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(DAMPMATCH_MINGW_PREFIX x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${DAMPMATCH_MINGW_PREFIX}-gcc-posix)
set(CMAKE_CXX_COMPILER ${DAMPMATCH_MINGW_PREFIX}-g++-posix)
set(CMAKE_RC_COMPILER ${DAMPMATCH_MINGW_PREFIX}-windres)

set(CMAKE_FIND_ROOT_PATH /usr/${DAMPMATCH_MINGW_PREFIX})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Programs built here run under wine or on a plain Windows machine, where no
# MinGW runtime DLL lies beside them: link the C++ runtime in.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
