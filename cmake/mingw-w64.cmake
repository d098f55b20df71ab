# Cross compilation for 64-bit Windows with Debian's MinGW-w64 compilers of the posix thread model
# (std::thread, std::mutex). ORGVIZOR_WINDOWS_PREFIX names the folder of the Windows libraries
# (scripts/windows.sh builds them); programs built here run under Wine, so CTest and try_run can
# start them.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(ORGVIZOR_MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${ORGVIZOR_MINGW_TRIPLE}-gcc-posix)
set(CMAKE_CXX_COMPILER ${ORGVIZOR_MINGW_TRIPLE}-g++-posix)
set(CMAKE_RC_COMPILER ${ORGVIZOR_MINGW_TRIPLE}-windres)
set(CMAKE_AR ${ORGVIZOR_MINGW_TRIPLE}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${ORGVIZOR_MINGW_TRIPLE}-gcc-ranlib-posix CACHE FILEPATH "")

find_program(ORGVIZOR_WINE NAMES wine wine64)
if(ORGVIZOR_WINE)
  set(CMAKE_CROSSCOMPILING_EMULATOR ${ORGVIZOR_WINE})
endif()

# The prefix reaches the checks CMake compiles in folders of their own.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ORGVIZOR_WINDOWS_PREFIX)
set(CMAKE_FIND_ROOT_PATH /usr/${ORGVIZOR_MINGW_TRIPLE})
if(ORGVIZOR_WINDOWS_PREFIX)
  list(PREPEND CMAKE_FIND_ROOT_PATH ${ORGVIZOR_WINDOWS_PREFIX})
  list(APPEND CMAKE_PREFIX_PATH ${ORGVIZOR_WINDOWS_PREFIX})
  # pkg-config sees the Windows libraries only, never the build machine's.
  set(ENV{PKG_CONFIG_LIBDIR} ${ORGVIZOR_WINDOWS_PREFIX}/lib/pkgconfig)
  set(ENV{PKG_CONFIG_PATH} "")
endif()
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
