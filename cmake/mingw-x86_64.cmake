# Windows x86_64 with mingw-w64: see MingwToolchain.cmake.
set(mingw_target x86_64)
include(${CMAKE_CURRENT_LIST_DIR}/MingwToolchain.cmake)
