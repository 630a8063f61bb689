# Cross-builds the Windows x64 deliverables on Debian with MinGW-w64 (posix
# threads): cmake -DCMAKE_TOOLCHAIN_FILE=cmake/WindowsCross.cmake ...
# Programs built for the host (JUCE's juceaide) are found natively; libraries
# and headers only in the MinGW root and the folder of our own MinGW builds of
# libpng and libjpeg (LYRN_MINGW_PREFIX, made by tools/build-mingw-libs.sh).
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${triple}-gcc-posix)
set(CMAKE_CXX_COMPILER ${triple}-g++-posix)
set(CMAKE_RC_COMPILER ${triple}-windres)
set(CMAKE_AR ${triple}-gcc-ar-posix CACHE FILEPATH "")
set(CMAKE_RANLIB ${triple}-gcc-ranlib-posix CACHE FILEPATH "")

if(NOT LYRN_MINGW_PREFIX)
    set(LYRN_MINGW_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../build/mingw-libs/prefix")
endif()
get_filename_component(LYRN_MINGW_PREFIX "${LYRN_MINGW_PREFIX}" ABSOLUTE)
set(LYRN_MINGW_PREFIX "${LYRN_MINGW_PREFIX}" CACHE PATH "MinGW builds of libpng and libjpeg")

set(CMAKE_FIND_ROOT_PATH /usr/${triple} "${LYRN_MINGW_PREFIX}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# Static archives only: the modules and programs carry no MinGW runtime DLLs.
set(ZLIB_LIBRARY /usr/${triple}/lib/libz.a CACHE FILEPATH "")
set(CMAKE_FIND_LIBRARY_SUFFIXES .a)

# JUCE's CMake package lives on the build machine.
if(NOT JUCE_DIR)
    set(JUCE_DIR /usr/lib/x86_64-linux-gnu/cmake/JUCE-7.0.5 CACHE PATH "")
endif()

set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_SHARED_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
set(CMAKE_MODULE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")

# ctest runs the Windows programs under wine, in the build folder's own prefix
# (tools/wine-session.sh prepares it and keeps its server and desktop up for a
# run), through tools/wine-run.sh, which starts a program again only when wine
# ended before it started; the tests are listed when ctest starts, not while
# building.
find_program(LYRN_WINE wine REQUIRED)
get_filename_component(lyrn_wine_run "${CMAKE_CURRENT_LIST_DIR}/../tools/wine-run.sh" ABSOLUTE)
set(CMAKE_CROSSCOMPILING_EMULATOR env "WINEPREFIX=${CMAKE_BINARY_DIR}/wineprefix" WINEDEBUG=-all
    sh "${lyrn_wine_run}" "${LYRN_WINE}")
set(CMAKE_GTEST_DISCOVER_TESTS_DISCOVERY_MODE PRE_TEST)
