# Cross-building for Windows with Debian's mingw-w64, for `mingw_target` (i686 or x86_64, set by
# the file that includes this one): the posix thread model (std::thread and std::mutex work), the
# C and C++ runtimes linked in, so a program runs without DLLs beside it.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR ${mingw_target})
set(CMAKE_C_COMPILER ${mingw_target}-w64-mingw32-gcc-posix)
set(CMAKE_CXX_COMPILER ${mingw_target}-w64-mingw32-g++-posix)
set(CMAKE_RC_COMPILER ${mingw_target}-w64-mingw32-windres)
set(CMAKE_FIND_ROOT_PATH /usr/${mingw_target}-w64-mingw32 ${CMAKE_PREFIX_PATH})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static")
set(CMAKE_CROSSCOMPILING_EMULATOR wine)
