# The Debian package: `cpack -G DEB` in the build folder gives lumarvo_<version>_<arch>.deb
# with what cmake/install.cmake installs, under /usr.
set(CPACK_PACKAGE_NAME lumarvo)
set(CPACK_PACKAGE_VENDOR "Orvane° software")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "просмотр рисунков в окне без рамки")
set(CPACK_PACKAGE_DESCRIPTION [[
Lumarvo° показывает один рисунок в окне без заголовка на фоне случайного
цвета. Панель файлов выезжает от левого края окна, панель инструментов
появляется от язычка в правом верхнем углу, горячие клавиши листают рисунки
папки и меняют масштаб. Программа открывает значки, курсоры, GIF, JPEG, BMP,
метафайлы WMF и EMF.]])
set(LUMARVO_PACKAGE_MAINTAINER "Lumarvo developers <dev@lumarvo.io>"
  CACHE STRING "The Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT "${LUMARVO_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# After strip, the sections a package has no use for (the compilers' .comment
# lines, the empty .note) go too, as Debian's own packaging tools do it.
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/strip_unneeded_sections.cmake)

set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries the binary links, read from the binary by dpkg-shlibdeps.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Loaded at run time, so dpkg-shlibdeps cannot see them: Qt's xcb platform plugin and the
# gif, ico and jpeg image plugins. Their packages are asked of dpkg here; a package that
# already holds QtGui itself (on Debian 12, libqt6gui6 holds them all) comes from
# dpkg-shlibdeps and is not named twice.
set(lumarvo_runtime_plugins
  platforms/libqxcb.so
  imageformats/libqgif.so imageformats/libqico.so imageformats/libqjpeg.so)
# The Wayland platform plugin (qt6-wayland, which brings QtQuick and QtNetwork with it) is
# recommended only: without it the program opens its window through X11, XWayland on a
# Wayland desktop, and says what is missing.
set(lumarvo_recommended_plugins platforms/libqwayland-generic.so)

# The Debian package holding a file, or "" when dpkg knows none.
function(lumarvo_package_of_file file out_var)
  set(owner "")
  find_program(LUMARVO_DPKG_QUERY dpkg-query)
  if(LUMARVO_DPKG_QUERY AND EXISTS "${file}")
    execute_process(COMMAND ${LUMARVO_DPKG_QUERY} --search "${file}"
      OUTPUT_VARIABLE found RESULT_VARIABLE status ERROR_QUIET)
    if(status EQUAL 0 AND found MATCHES "^([^:, ]+)")
      set(owner ${CMAKE_MATCH_1})
    endif()
  endif()
  set(${out_var} "${owner}" PARENT_SCOPE)
endfunction()

get_target_property(lumarvo_qtgui_library Qt6::Gui LOCATION)
lumarvo_package_of_file("${lumarvo_qtgui_library}" lumarvo_qtgui_package)
set(lumarvo_plugin_packages)
foreach(plugin IN LISTS lumarvo_runtime_plugins)
  set(plugin_file ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}/${plugin})
  lumarvo_package_of_file("${plugin_file}" plugin_package)
  if(plugin_package STREQUAL "")
    message(WARNING "No Debian package holds ${plugin_file}; the package will not depend on it")
    continue()
  endif()
  message(STATUS "Qt's ${plugin} comes with ${plugin_package}")
  if(NOT plugin_package STREQUAL lumarvo_qtgui_package)
    list(APPEND lumarvo_plugin_packages ${plugin_package})
  endif()
endforeach()
list(REMOVE_DUPLICATES lumarvo_plugin_packages)
set(lumarvo_recommended_packages)
foreach(plugin IN LISTS lumarvo_recommended_plugins)
  set(plugin_file ${QT6_INSTALL_PREFIX}/${QT6_INSTALL_PLUGINS}/${plugin})
  lumarvo_package_of_file("${plugin_file}" plugin_package)
  if(plugin_package STREQUAL "")
    message(WARNING "No Debian package holds ${plugin_file}; the package will not recommend it")
  elseif(NOT plugin_package IN_LIST lumarvo_plugin_packages
      AND NOT plugin_package STREQUAL lumarvo_qtgui_package)
    message(STATUS "Qt's ${plugin} comes with ${plugin_package} (recommended)")
    list(APPEND lumarvo_recommended_packages ${plugin_package})
  endif()
endforeach()
list(JOIN lumarvo_recommended_packages ", " CPACK_DEBIAN_PACKAGE_RECOMMENDS)
# The help window's lines are laid out for Liberation Sans's widths; with DejaVu Sans
# alone its last line wraps.
list(APPEND lumarvo_plugin_packages fonts-liberation2)
# Text of the Windows symbol fonts (Wingdings, Webdings, Symbol) in metafiles is drawn
# as the Unicode symbols it stands for, from these fonts.
list(APPEND lumarvo_plugin_packages fonts-opensymbol fonts-symbola)
list(JOIN lumarvo_plugin_packages ", " CPACK_DEBIAN_PACKAGE_DEPENDS)

# `make package_source`: the tracked sources, without build folders.
set(CPACK_SOURCE_GENERATOR TXZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "/\\\\.cache/" "/fuzz-out/")

include(CPack)
