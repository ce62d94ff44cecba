# The engine's layers: one static library per folder, lowest first. A folder may
# include only itself and the folders it names here (and what those name PUBLIC):
# each library compiles against a tree of links to exactly those folders, so an
# include that runs up a layer is "No such file". scripts/check-layers.sh reads the
# same lines and names any break. PUBLIC: its headers use them; PRIVATE: its sources only.
#
#   shamble_layer(<folder> [PUBLIC <folder>...] [PRIVATE <folder>...] [LIBS <target>...])

set(SHAMBLE_LAYER_ROOT ${CMAKE_BINARY_DIR}/layers)

# The folders a library may include: itself, its own, and the PUBLIC ones of those, on down.
function(shamble_layer_reach out)
  set(reach ${ARGN})
  set(todo ${ARGN})
  while(todo)
    list(POP_FRONT todo folder)
    foreach(dep IN LISTS SHAMBLE_LAYER_${folder}_PUBLIC)
      if(NOT dep IN_LIST reach)
        list(APPEND reach ${dep})
        list(APPEND todo ${dep})
      endif()
    endforeach()
  endwhile()
  set(${out} ${reach} PARENT_SCOPE)
endfunction()

# A folder of links (engine/<folder> -> the sources) that a target compiles against.
function(shamble_layer_view target view)
  set(dir ${SHAMBLE_LAYER_ROOT}/${view})
  file(REMOVE_RECURSE ${dir})
  foreach(path IN LISTS ARGN)
    get_filename_component(parent ${dir}/${path} DIRECTORY)
    file(MAKE_DIRECTORY ${parent})
    file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${path} ${dir}/${path} SYMBOLIC)
  endforeach()
  target_include_directories(${target} PRIVATE ${dir})
endfunction()

function(shamble_layer folder)
  cmake_parse_arguments(L "" "" "PUBLIC;PRIVATE;LIBS" ${ARGN})
  set(SHAMBLE_LAYER_${folder}_PUBLIC ${L_PUBLIC} PARENT_SCOPE)
  file(GLOB_RECURSE sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/engine/${folder}/*.cpp)
  list(FILTER sources EXCLUDE REGEX "/(window|gles)/")
  add_library(engine_${folder} STATIC ${sources})
  target_compile_options(engine_${folder} PRIVATE ${SHAMBLE_WARNINGS})
  foreach(dep IN LISTS L_PUBLIC)
    target_link_libraries(engine_${folder} PUBLIC engine_${dep})
  endforeach()
  foreach(dep IN LISTS L_PRIVATE)
    target_link_libraries(engine_${folder} PRIVATE engine_${dep})
  endforeach()
  target_link_libraries(engine_${folder} PUBLIC ${L_LIBS})
  shamble_layer_reach(reach ${folder} ${L_PUBLIC} ${L_PRIVATE})
  list(TRANSFORM reach PREPEND engine/)
  shamble_layer_view(engine_${folder} ${folder} ${reach})
  set(SHAMBLE_ENGINE_LAYERS ${SHAMBLE_ENGINE_LAYERS} ${folder} PARENT_SCOPE)
endfunction()
