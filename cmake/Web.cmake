# The browser build (Emscripten): the libraries come from the folder that
# scripts/setup-web.sh fills from Debian's source packages, under the same target
# names the native build finds, so the rest of CMakeLists.txt reads the same.
set(SHAMBLE_WEB_DEPS "${CMAKE_BINARY_DIR}/deps" CACHE PATH "Libraries built by scripts/setup-web.sh")
set(WEB_PREFIX ${SHAMBLE_WEB_DEPS}/prefix)
set(WEB_SRC ${SHAMBLE_WEB_DEPS}/src)
set(WEB_LIB ${WEB_PREFIX}/lib)
# Where the page's files go: the threaded build (shamble-mt.*, in a folder of its own)
# writes beside the one-thread build, so one folder serves both.
set(SHAMBLE_WEB_PAGE_DIR "${CMAKE_BINARY_DIR}" CACHE PATH "Folder of the page's files")
option(SHAMBLE_WEB_THREADS "The threaded page: pthreads over shared memory" OFF)
if(SHAMBLE_WEB_THREADS)
  # Shared memory needs every object built for it, SDL's too (setup-web.sh's lib-mt).
  set(WEB_LIB ${WEB_PREFIX}/lib-mt)
  add_compile_options(-pthread)
  # The workers load before the game starts: a thread started later needs the main
  # thread to return to the browser first, which a headless run never does. The page
  # sizes the pool, and a pool that runs out fails at once rather than waiting forever.
  add_link_options(-pthread -sPTHREAD_POOL_SIZE=Module.poolThreads -sPTHREAD_POOL_SIZE_STRICT=2)
endif()
if(NOT EXISTS ${SHAMBLE_WEB_DEPS}/ready)
  message(FATAL_ERROR "run scripts/setup-web.sh ${CMAKE_BINARY_DIR} first (make web does)")
endif()

# clang knows these two of g++'s warning options under other names or not at all.
list(REMOVE_ITEM SHAMBLE_WARNINGS -Wshadow=local -Wno-restrict)
list(APPEND SHAMBLE_WARNINGS -Wshadow-uncaptured-local)

# Coroutines' symmetric transfer needs tail calls; data errors travel as exceptions.
add_compile_options(-fexceptions -mtail-call)
add_link_options(-fexceptions -mtail-call -sALLOW_MEMORY_GROWTH=1)
# em++ 3.1.6's libc++ 13 has no <coroutine>; setup-web.sh puts libc++ 14's beside it.
include_directories(SYSTEM ${WEB_PREFIX}/coroutine)

add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${WEB_PREFIX}/include)

# stb: natively the implementation comes from libstb.so; here it is compiled in.
file(WRITE ${CMAKE_BINARY_DIR}/stb_impl.c
     "#define STB_IMAGE_IMPLEMENTATION\n#include <stb/stb_image.h>\n"
     "#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include <stb/stb_image_write.h>\n")
add_library(web_stb STATIC ${CMAKE_BINARY_DIR}/stb_impl.c)
target_include_directories(web_stb SYSTEM PUBLIC ${WEB_PREFIX}/include)
add_library(PkgConfig::STB ALIAS web_stb)

add_library(web_sqlite STATIC ${WEB_PREFIX}/sqlite/sqlite3.c)
target_include_directories(web_sqlite SYSTEM PUBLIC ${WEB_PREFIX}/sqlite)
target_compile_definitions(web_sqlite PRIVATE SQLITE_THREADSAFE=0 SQLITE_OMIT_LOAD_EXTENSION)
target_compile_options(web_sqlite PRIVATE -w)
add_library(SQLite::SQLite3 ALIAS web_sqlite)

set(RECAST_SRC ${WEB_SRC}/recastnavigation)
set(RECAST_INCLUDE_DIR ${RECAST_SRC}/Recast/Include ${RECAST_SRC}/Detour/Include ${RECAST_SRC}/DetourCrowd/Include)
foreach(part Recast Detour DetourCrowd)
  file(GLOB part_sources ${RECAST_SRC}/${part}/Source/*.cpp)
  add_library(web_${part} STATIC ${part_sources})
  target_include_directories(web_${part} SYSTEM PUBLIC ${RECAST_INCLUDE_DIR})
  target_compile_options(web_${part} PRIVATE -w)
endforeach()
set(DETOUR_CROWD_LIB web_DetourCrowd)
set(DETOUR_LIB web_Detour)
set(RECAST_LIB web_Recast)

# GoogleTest from the sources libgtest-dev ships; the browser build has no threads.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

add_library(SDL2::SDL2 INTERFACE IMPORTED)
set_target_properties(SDL2::SDL2 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${WEB_PREFIX}/include/SDL2
                      INTERFACE_LINK_LIBRARIES ${WEB_LIB}/libSDL2.a)
add_library(SDL2_mixer::SDL2_mixer INTERFACE IMPORTED)
set_target_properties(SDL2_mixer::SDL2_mixer PROPERTIES INTERFACE_INCLUDE_DIRECTORIES ${WEB_PREFIX}/include/SDL2
                      INTERFACE_LINK_LIBRARIES "${WEB_LIB}/libSDL2_mixer.a;SDL2::SDL2")
# WebGL 2 is OpenGL ES 3.0: Emscripten's own headers and library.
add_library(PkgConfig::GLES INTERFACE IMPORTED)

set(IMGUI_SRC ${WEB_SRC}/imgui)
add_library(web_imgui STATIC ${IMGUI_SRC}/imgui.cpp ${IMGUI_SRC}/imgui_draw.cpp ${IMGUI_SRC}/imgui_tables.cpp
            ${IMGUI_SRC}/imgui_widgets.cpp ${IMGUI_SRC}/imgui_demo.cpp)
target_include_directories(web_imgui SYSTEM PUBLIC ${IMGUI_SRC})
target_compile_options(web_imgui PRIVATE -w)
add_library(PkgConfig::IMGUI ALIAS web_imgui)
add_library(imgui_backends STATIC ${IMGUI_SRC}/backends/imgui_impl_sdl.cpp ${IMGUI_SRC}/backends/imgui_impl_opengl3.cpp)
target_compile_definitions(imgui_backends PUBLIC IMGUI_IMPL_OPENGL_ES3)
target_include_directories(imgui_backends SYSTEM PUBLIC ${IMGUI_SRC}/backends)
target_link_libraries(imgui_backends PUBLIC web_imgui SDL2::SDL2)
target_compile_options(imgui_backends PRIVATE -w)

# The page: shamble.js/.wasm/.data beside index.html. The data is the assets and
# the font, mounted at /assets; the page passes --assets /assets.
# SDL's audio calls these from JS; written to a file, as make would eat the dollars.
file(WRITE ${CMAKE_BINARY_DIR}/library_funcs.json "[\"$autoResumeAudioContext\", \"$dynCall\"]")
# The font cut to the glyphs the UI bakes (ImGuiPainter::loadFonts' ranges): 36 KB, not 740.
find_program(PYFTSUBSET pyftsubset REQUIRED)
set(WEB_FONT /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf)
set(WEB_UI_FONT ${CMAKE_BINARY_DIR}/DejaVuSans-ui.ttf)
add_custom_command(OUTPUT ${WEB_UI_FONT}
  COMMAND ${PYFTSUBSET} ${WEB_FONT} --unicodes=U+0020-017F,U+2000-206F,U+2190-21FF,U+FFFD
          --no-hinting --layout-features= --output-file=${WEB_UI_FONT}
  DEPENDS ${WEB_FONT} VERBATIM)
add_custom_target(web_ui_font DEPENDS ${WEB_UI_FONT})
function(shamble_web_page target)
  add_dependencies(${target} web_ui_font)
  if(SHAMBLE_WEB_THREADS)
    set_target_properties(${target} PROPERTIES OUTPUT_NAME shamble-mt RUNTIME_OUTPUT_DIRECTORY ${SHAMBLE_WEB_PAGE_DIR})
  endif()
  target_link_options(${target} PRIVATE
    -sUSE_WEBGL2=1 -sFULL_ES3=1 -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
    -lidbfs.js -sEXPORTED_RUNTIME_METHODS=FS,addRunDependency,removeRunDependency,ccall,ENV
    -sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_BINARY_DIR}/library_funcs.json
    -Os  # binaryen's passes for size on the whole program
    "SHELL:--exclude-file */assets/web" "SHELL:--exclude-file */assets/web/*"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
    "SHELL:--preload-file ${WEB_UI_FONT}@/assets/fonts/DejaVuSans.ttf")
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${WEB_UI_FONT})
  # The page's files, the service worker's list and the compressed copies.
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND node ${CMAKE_SOURCE_DIR}/app/window/web/finish.mjs ${SHAMBLE_WEB_PAGE_DIR} ${CMAKE_SOURCE_DIR} VERBATIM)
endfunction()

# The suite under node, reading and writing the real files (NODERAWFS).
function(shamble_web_tests target)
  target_include_directories(${target} SYSTEM PRIVATE ${WEB_PREFIX}/sqlite)
  target_link_options(${target} PRIVATE -sNODERAWFS=1 -sEXIT_RUNTIME=1 -sENVIRONMENT=node)
endfunction()

# oneTBB is not linked: the one-thread page runs the parallel phases in order on the
# main thread, the threaded one on the plain std::thread pool (engine/core/Workers.cpp).
add_library(TBB::tbb INTERFACE IMPORTED)
