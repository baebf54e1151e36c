# Windows i686 with mingw-w64: see MingwToolchain.cmake.
set(mingw_target i686)
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)
