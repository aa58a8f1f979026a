# cmake -DSOURCE_DIR=<repo> -DWIDGET_HEADER_LIST=<file> -P check_layering.cmake
#
# The file names, one a line, the QtWidgets headers no other Qt module has.
#
# Fails when a source of the element model or of a procedure includes a
# QtWidgets header (<QtWidgets/...>, <QtWidgets>, or a header of that module
# by its bare name) or a presenter header (anything under platform/qt). The
# composition root, which builds the presenter, is not a procedure.

cmake_minimum_required(VERSION 3.25)

file(STRINGS ${WIDGET_HEADER_LIST} WIDGET_HEADERS)

set(model_and_procedure_folders
  src/platform/forms
  src/app
  src/view
  src/browse
  src/chrome
  src/help)

set(breaches)
foreach(folder IN LISTS model_and_procedure_folders)
  file(GLOB_RECURSE sources
    ${SOURCE_DIR}/${folder}/*.h ${SOURCE_DIR}/${folder}/*.hpp
    ${SOURCE_DIR}/${folder}/*.cpp ${SOURCE_DIR}/${folder}/*.cc)
  foreach(source IN LISTS sources)
    file(RELATIVE_PATH relative ${SOURCE_DIR} ${source})
    file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include")
    foreach(line IN LISTS includes)
      if(NOT line MATCHES "#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
        continue()
      endif()
      set(included ${CMAKE_MATCH_1})
      get_filename_component(name ${included} NAME)
      get_filename_component(folder_of_source ${source} DIRECTORY)
      get_filename_component(resolved ${folder_of_source}/${included} ABSOLUTE)
      set(reason "")
      if(included MATCHES "^QtWidgets(/|$)")
        set(reason "a QtWidgets header")
      elseif(NOT included MATCHES "/" AND name IN_LIST WIDGET_HEADERS)
        set(reason "a QtWidgets header")
      elseif(included MATCHES "(^|/)qt/" OR resolved MATCHES "^${SOURCE_DIR}/src/platform/qt/")
        set(reason "a presenter header")
      endif()
      if(reason)
        list(APPEND breaches "${relative}: ${line}   (${reason})")
      endif()
    endforeach()
  endforeach()
endforeach()

if(breaches)
  list(JOIN breaches "\n  " text)
  message(FATAL_ERROR
    "The element model and the procedures never include widget or presenter headers:\n  ${text}")
endif()
