# Checks the include rules that keep the libraries layered: a folder may
# include only the folders of its own library and of the libraries below it.
# The linker would catch a call upwards only once it became a cycle; an
# include upwards is where such a cycle starts, so it is caught here.
#
#   cmake -DSOURCE_DIR=<checkout> -P check_includes.cmake
cmake_minimum_required(VERSION 3.20)

# <folder>|<allowed include prefixes>|<prefixes excepted from them>, the
# prefixes separated by commas. Files directly in the folder are checked (not
# its sub-folders, which have their own line).
set(rules
  "platform/services|platform/services/"
  "platform/gfx|platform/gfx/"
  "core|core/,platform/services/,platform/gfx/|core/main/,core/particle/"
  "core/particle|core/particle/,core/angle,platform/gfx/"
  "script/compiler|script/compiler/,core/,platform/services/,platform/gfx/"
  # The editor's renderer stands below the editor's application: what it
  # shows of the application's windows comes through the model's hooks.
  "editor/app/renderer|editor/app/renderer/,editor/model/,core/,platform/services/,platform/gfx/|core/main/")

# The game library (world/, script/runtime/, game/, frontend/) sits below the
# renderer, the game program's spine and the editor.
set(game_folders world script/runtime game frontend frontend/persistence frontend/steam frontend/hud
  frontend/screens frontend/story frontend/menus)
set(game_forbidden "core/main/" "platform/renderer/" "editor/" "tools/")
# Within it world/ stands below the rest and includes none of script/runtime/,
# game/ or frontend/; what it calls of them it declares in
# world/map_front_end.h. Neither the script runtimes nor the gameplay classes
# include frontend/; what they call of the front end is declared in
# script/runtime/script_front_end.h. Tests hold those headers, and
# script/runtime/script_gameplay.h below, to the modules' own.
set(world_forbidden "frontend/" "game/" "script/runtime/")
set(script_forbidden "frontend/" "game/")
# The script runtimes (the interpreters) stand below the gameplay classes:
# the few calls they make upward are declared in
# script/runtime/script_gameplay.h, and they include none of their headers.
# The script commands are gameplay operations and live in game/.
set(gameplay_forbidden "frontend/")

set(violations "")

function(includes_of file out)
  file(STRINGS ${file} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  set(result "")
  foreach(line IN LISTS lines)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" path "${line}")
    list(APPEND result ${path})
  endforeach()
  set(${out} ${result} PARENT_SCOPE)
endfunction()

function(sources_of folder out)
  file(GLOB files ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.cpp)
  set(${out} ${files} PARENT_SCOPE)
endfunction()

foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 allowed)
  string(REPLACE "," ";" allowed "${allowed}")
  set(excepted "")
  list(LENGTH parts count)
  if(count GREATER 2)
    list(GET parts 2 excepted)
    string(REPLACE "," ";" excepted "${excepted}")
  endif()
  sources_of(${folder} files)
  foreach(file IN LISTS files)
    includes_of(${file} includes)
    foreach(include IN LISTS includes)
      if(NOT include MATCHES "/")
        continue() # a header beside the file
      endif()
      set(ok FALSE)
      foreach(prefix IN LISTS allowed)
        string(FIND "${include}" "${prefix}" at)
        if(at EQUAL 0)
          set(ok TRUE)
        endif()
      endforeach()
      foreach(prefix IN LISTS excepted)
        string(FIND "${include}" "${prefix}" at)
        if(at EQUAL 0)
          set(ok FALSE)
        endif()
      endforeach()
      if(NOT ok)
        file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
        list(APPEND violations "${name} includes ${include}, above its library")
      endif()
    endforeach()
  endforeach()
endforeach()

foreach(folder IN LISTS game_folders)
  sources_of(${folder} files)
  foreach(file IN LISTS files)
    file(RELATIVE_PATH name ${SOURCE_DIR} ${file})
    set(forbidden ${game_forbidden})
    if(folder STREQUAL "world")
      list(APPEND forbidden ${world_forbidden})
    elseif(folder STREQUAL "script/runtime")
      list(APPEND forbidden ${script_forbidden})
    elseif(folder STREQUAL "game")
      list(APPEND forbidden ${gameplay_forbidden})
    endif()
    includes_of(${file} includes)
    foreach(include IN LISTS includes)
      foreach(prefix IN LISTS forbidden)
        string(FIND "${include}" "${prefix}" at)
        if(at EQUAL 0)
          list(APPEND violations "${name} includes ${include}, above its library")
        endif()
      endforeach()
    endforeach()
  endforeach()
endforeach()

if(violations)
  list(JOIN violations "\n" text)
  message(FATAL_ERROR "Include rules broken:\n${text}")
endif()
message(STATUS "Include rules hold")
