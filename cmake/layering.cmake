# The layers the build keeps apart: the element model and the procedures
# never see the presenter or QtWidgets; only the presenter (src/platform/qt)
# and the composition root do.

# lumarvo_include_root(<name> <link>=<folder> ...)
# An include root under the build folder that holds only the folders named,
# as links to the sources: a library whose include directory it is can reach
# "forms/element.h" but not "qt/presenter.h", which lives beside forms/ in
# the source tree. Returns the root's path in <name>.
function(lumarvo_include_root name)
  set(root ${PROJECT_BINARY_DIR}/include_roots/${name})
  file(MAKE_DIRECTORY ${root})
  foreach(pair IN LISTS ARGN)
    string(REPLACE "=" ";" parts ${pair})
    list(GET parts 0 link)
    list(GET parts 1 folder)
    if(NOT IS_SYMLINK ${root}/${link})
      file(CREATE_LINK ${folder} ${root}/${link} SYMBOLIC)
    endif()
  endforeach()
  set(${name} ${root} PARENT_SCOPE)
endfunction()

# A header for every QtWidgets header, each of them an #error: put first on a
# library's include path, any `#include <QtWidgets/...>` in its sources stops
# the compiler with a message that says why. (Qt's own include directory is
# shared by all its modules, so without this a widget header would compile
# in a library that links only QtCore and QtGui.)
get_target_property(lumarvo_widget_include_dirs Qt6::Widgets INTERFACE_INCLUDE_DIRECTORIES)
set(lumarvo_widget_headers)
foreach(dir IN LISTS lumarvo_widget_include_dirs)
  if(dir MATCHES "/QtWidgets$" AND IS_DIRECTORY ${dir})
    file(GLOB lumarvo_widget_headers RELATIVE ${dir} ${dir}/*)
  endif()
endforeach()
if(NOT lumarvo_widget_headers)
  message(FATAL_ERROR "QtWidgets headers not found in: ${lumarvo_widget_include_dirs}")
endif()
# Headers by bare name (<QWidget>) count only where no other module has one
# of that name.
set(lumarvo_widget_only_headers ${lumarvo_widget_headers})
foreach(module Core Gui)
  get_target_property(module_dirs Qt6::${module} INTERFACE_INCLUDE_DIRECTORIES)
  foreach(dir IN LISTS module_dirs)
    if(dir MATCHES "/Qt${module}$" AND IS_DIRECTORY ${dir})
      file(GLOB module_headers RELATIVE ${dir} ${dir}/*)
      list(REMOVE_ITEM lumarvo_widget_only_headers ${module_headers})
    endif()
  endforeach()
endforeach()
set(LUMARVO_WIDGET_BAN_DIR ${PROJECT_BINARY_DIR}/include_roots/widget_ban)
foreach(header IN LISTS lumarvo_widget_headers)
  set(poison ${LUMARVO_WIDGET_BAN_DIR}/QtWidgets/${header})
  if(NOT EXISTS ${poison})
    file(WRITE ${poison}
      "#error \"<QtWidgets/${header}>: the element model and the procedures never see widgets; "
      "the presenter (src/platform/qt) shows them\"\n")
  endif()
endforeach()

# lumarvo_ban_widgets(<target>): the target's own sources cannot include a
# QtWidgets header, and it must not link QtWidgets.
function(lumarvo_ban_widgets target)
  target_include_directories(${target} BEFORE PRIVATE ${LUMARVO_WIDGET_BAN_DIR})
endfunction()

# The same rule read from the sources, so that headers no library compiles on
# its own are held to it too, and a procedure cannot reach the presenter's
# headers through a relative path. Runs now (configure stops on a breach)
# and as a test.
set(LUMARVO_LAYERING_CHECK ${CMAKE_CURRENT_LIST_DIR}/check_layering.cmake)
set(lumarvo_widget_header_list ${PROJECT_BINARY_DIR}/include_roots/widget_headers.txt)
list(JOIN lumarvo_widget_only_headers "\n" lumarvo_widget_header_lines)
file(WRITE ${lumarvo_widget_header_list} "${lumarvo_widget_header_lines}\n")
set(LUMARVO_LAYERING_ARGS
  -DSOURCE_DIR=${PROJECT_SOURCE_DIR}
  -DWIDGET_HEADER_LIST=${lumarvo_widget_header_list})
execute_process(
  COMMAND ${CMAKE_COMMAND} ${LUMARVO_LAYERING_ARGS} -P ${LUMARVO_LAYERING_CHECK}
  RESULT_VARIABLE lumarvo_layering_result)
if(NOT lumarvo_layering_result EQUAL 0)
  message(FATAL_ERROR "The element model or a procedure includes a widget or presenter header (above).")
endif()
