# Checks the include rules that keep the libraries layered: a file includes
# only headers of its own library and of the libraries it links. The linker
# would catch a call upwards only once it became a cycle; an include upwards
# is where such a cycle starts, so it is caught here.
#
#   cmake -DSOURCE_DIR=<checkout> -DTARGETS=<build>/tests/layering/targets.txt -P check_includes.cmake
#
# TARGETS holds a line a product target (written when the build is
# configured): name|folder of a library|its source files|the product targets
# it links, directly or not. A header belongs to the library whose folder
# holds it most closely; a source file to the target that compiles it.
cmake_minimum_required(VERSION 3.20)

file(STRINGS ${TARGETS} lines)
set(targets "")
set(library_folders "")
foreach(line IN LISTS lines)
  string(REPLACE "|" ";" parts "${line}")
  list(GET parts 0 target)
  list(GET parts 1 folder)
  list(GET parts 2 files)
  list(GET parts 3 links)
  string(REPLACE "," ";" files "${files}")
  string(REPLACE "," ";" links "${links}")
  list(APPEND targets ${target})
  set(files_${target} ${files})
  set(links_${target} ${links})
  if(folder)
    list(APPEND library_folders ${folder})
    set(library_of_${folder} ${target})
  endif()
endforeach()

# The library whose folder holds path most closely (none: empty).
function(owner_of path out)
  set(best "")
  set(best_length 0)
  foreach(folder IN LISTS library_folders)
    string(LENGTH "${folder}/" length)
    string(SUBSTRING "${path}" 0 ${length} head)
    if(head STREQUAL "${folder}/" AND length GREATER best_length)
      set(best ${library_of_${folder}})
      set(best_length ${length})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

function(includes_of file out)
  file(STRINGS ${SOURCE_DIR}/${file} found REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  set(result "")
  foreach(line IN LISTS found)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" path "${line}")
    list(APPEND result ${path})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

# Each file with the target it belongs to: the headers of each library's
# folder, then the source files each target compiles.
set(checked "")
foreach(folder IN LISTS library_folders)
  file(GLOB_RECURSE headers RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${folder}/*.h)
  foreach(header IN LISTS headers)
    owner_of(${header} owner)
    if(owner STREQUAL "${library_of_${folder}}")
      list(APPEND checked "${header}|${owner}")
    endif()
  endforeach()
endforeach()
foreach(target IN LISTS targets)
  foreach(file IN LISTS files_${target})
    list(APPEND checked "${file}|${target}")
  endforeach()
endforeach()

set(violations "")
foreach(entry IN LISTS checked)
  string(REPLACE "|" ";" entry "${entry}")
  list(GET entry 0 file)
  list(GET entry 1 target)
  includes_of(${file} includes)
  foreach(include IN LISTS includes)
    if(NOT include MATCHES "/")
      continue() # a header beside the file
    endif()
    owner_of(${include} owner)
    if(owner AND NOT owner STREQUAL target AND NOT owner IN_LIST links_${target})
      list(APPEND violations "${file} (${target}) includes ${include} of ${owner}, which it does not link")
    endif()
  endforeach()
endforeach()

# Inside the game library, game/world/ stands below the rest and includes
# none of game/script/, game/play/ or game/frontend/: what it calls of them
# it declares in game/world/map_front_end.h. The script runtimes stand below
# the gameplay classes, and neither includes game/frontend/: what they call
# of the front end is declared in game/script/script_front_end.h, what the
# runtimes call of the gameplay classes in game/script/script_gameplay.h.
set(game_parts "game/world|game/script/,game/play/,game/frontend/" "game/script|game/play/,game/frontend/"
  "game/play|game/frontend/")
foreach(rule IN LISTS game_parts)
  string(REPLACE "|" ";" rule "${rule}")
  list(GET rule 0 part)
  list(GET rule 1 forbidden)
  string(REPLACE "," ";" forbidden "${forbidden}")
  file(GLOB files RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/${part}/*.h ${SOURCE_DIR}/${part}/*.cpp)
  foreach(file IN LISTS files)
    includes_of(${file} includes)
    foreach(include IN LISTS includes)
      foreach(prefix IN LISTS forbidden)
        string(FIND "${include}" "${prefix}" at)
        if(at EQUAL 0)
          list(APPEND violations "${file} includes ${include}, above its part of the game library")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n" text)
  message(FATAL_ERROR "Include rules broken:\n${text}")
endif()
list(LENGTH checked count)
message(STATUS "Include rules hold in ${count} files")
