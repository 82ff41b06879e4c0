# The WebAssembly build (scripts/build web): emscripten's compilers, the
# libraries of the cache that scripts/web-deps fills, the program's
# threads as web workers (the page must be cross-origin isolated).
if(DEFINED ENV{VOK_WEB_CACHE})
  set(vok_web_cache "$ENV{VOK_WEB_CACHE}")
else()
  set(vok_web_cache "$ENV{HOME}/.cache/vok/web")
endif()
set(VOK_WEB_PREFIX "${vok_web_cache}/prefix" CACHE PATH "where scripts/web-deps installed")
list(APPEND CMAKE_FIND_ROOT_PATH ${VOK_WEB_PREFIX})
list(APPEND CMAKE_PREFIX_PATH ${VOK_WEB_PREFIX})
set(ENV{PKG_CONFIG_LIBDIR} "${VOK_WEB_PREFIX}/lib/pkgconfig")
set(ENV{PKG_CONFIG_SYSROOT_DIR} "")
set(VOK_SPEECHD OFF CACHE BOOL "" FORCE)
# The vector kernels through wasm's 128-bit vectors.
add_compile_options(-pthread -msimd128 -msse2)
add_link_options(-pthread -sPROXY_TO_PTHREAD -sPTHREAD_POOL_SIZE=8 -sINITIAL_MEMORY=268435456
  -sTOTAL_STACK=1048576 -sDEFAULT_PTHREAD_STACK_SIZE=1048576
  -sFORCE_FILESYSTEM=1 -lidbfs.js -sEXIT_RUNTIME=1
  "-sEXPORTED_RUNTIME_METHODS=['FS','IDBFS','callMain']"
  -sENVIRONMENT=web,worker,node
  # SDL's sound code calls these page helpers (the first to start the
  # sound at the player's first gesture, as browsers require).
  # (Their names begin with "$", which no shell may see: they are in a file.)
  -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/cmake/web-page-helpers.json)
# No fontconfig in a page: its stand-in finds no fonts (the page names one).
add_library(PkgConfig::FONTCONFIG INTERFACE IMPORTED)
target_include_directories(PkgConfig::FONTCONFIG INTERFACE ${CMAKE_SOURCE_DIR}/src/platform/web)
set(FONTCONFIG_FOUND TRUE)
# Node runs the tests; Debian's emscripten names a flag today's Node refuses,
# and Node's own fetch cannot read the .wasm beside the script.
set(CMAKE_CROSSCOMPILING_EMULATOR "node;--no-experimental-fetch" CACHE STRING "" FORCE)
# The test folders built for Node (tests/CMakeLists.txt); those of the save
# file need death tests, which a page cannot run (no fork).
set(VOK_WEB_TEST_DIRS core state resources graphics archive sound script CACHE STRING "")
