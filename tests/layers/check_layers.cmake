# Checks that no source folder under src/ includes a header of a folder that is
# not below it in the library graph: the folders a library links (directly or
# through the libraries it links) are the only ones its sources may include.
#
#   cmake -DSOURCE_DIR=<src> -DLAYERS=<build>/layers.cmake -P check_layers.cmake
#
# LAYERS sets LAYER_<folder> to the folders that <folder> links directly and
# LAYER_FOLDERS to every folder; src/CMakeLists.txt writes it at configure time.
cmake_minimum_required(VERSION 3.25)
include(${LAYERS})

# The folders reachable from `folder`, itself included.
function(reachable folder out)
  set(seen ${folder})
  set(todo ${LAYER_${folder}})
  while(todo)
    list(POP_FRONT todo next)
    if(NOT next IN_LIST seen)
      list(APPEND seen ${next})
      list(APPEND todo ${LAYER_${next}})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

set(failures 0)
foreach(folder IN LISTS LAYER_FOLDERS)
  reachable(${folder} allowed)
  file(GLOB files ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  foreach(file IN LISTS files)
    file(STRINGS ${file} includes REGEX "^#include \"[a-z_]+/")
    foreach(line IN LISTS includes)
      string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" target "${line}")
      if(NOT target IN_LIST LAYER_FOLDERS)
        continue()  # a generated header or one outside src/
      endif()
      if(NOT target IN_LIST allowed)
        file(RELATIVE_PATH shown ${SOURCE_DIR} ${file})
        message(SEND_ERROR "${shown}: ${line}: '${folder}' does not link '${target}'")
        math(EXPR failures "${failures} + 1")
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures GREATER 0)
  message(FATAL_ERROR "${failures} include(s) against the direction of the library graph")
endif()
list(LENGTH LAYER_FOLDERS count)
message(STATUS "${count} folders, every include runs down the library graph")
