# Install rules: the program, its menu entry, its icon in the hicolor theme, the
# AppStream metainfo, the man page and the copyright file, in the GNU layout.
include(GNUInstallDirs)

set(lumarvo_data_dir ${PROJECT_SOURCE_DIR}/data)

install(TARGETS lumarvo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

install(FILES ${lumarvo_data_dir}/lumarvo.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${lumarvo_data_dir}/io.lumarvo.Lumarvo.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES ${lumarvo_data_dir}/copyright
  DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The menu icon is the window icon: its 16, 32 and 48 pixel pictures are taken out
# of window.ico at build time, so a redrawn icon reaches the menu by itself.
set(lumarvo_icon_sizes 16 32 48)
set(lumarvo_window_icon ${PROJECT_SOURCE_DIR}/src/assets/window.ico)
set(lumarvo_icon_dir ${PROJECT_BINARY_DIR}/data/icons)

add_executable(lumarvo_extract_icon_sizes ${lumarvo_data_dir}/icons/extract_icon_sizes.cpp)
target_link_libraries(lumarvo_extract_icon_sizes PRIVATE Qt6::Gui)

set(lumarvo_icon_pngs)
foreach(size IN LISTS lumarvo_icon_sizes)
  list(APPEND lumarvo_icon_pngs ${lumarvo_icon_dir}/lumarvo-${size}.png)
endforeach()
add_custom_command(
  OUTPUT ${lumarvo_icon_pngs}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${lumarvo_icon_dir}
  COMMAND lumarvo_extract_icon_sizes ${lumarvo_window_icon} ${lumarvo_icon_dir}
          ${lumarvo_icon_sizes}
  DEPENDS lumarvo_extract_icon_sizes ${lumarvo_window_icon}
  COMMENT "Taking the menu icons out of window.ico"
  VERBATIM)
add_custom_target(lumarvo_menu_icons ALL DEPENDS ${lumarvo_icon_pngs})

foreach(size IN LISTS lumarvo_icon_sizes)
  install(FILES ${lumarvo_icon_dir}/lumarvo-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME lumarvo.png)
endforeach()

# Man pages are installed compressed, as Debian has them; -n leaves the name and
# time out of the gzip header, so the same page gives the same bytes.
set(lumarvo_man_page ${PROJECT_BINARY_DIR}/data/lumarvo.1.gz)
add_custom_command(
  OUTPUT ${lumarvo_man_page}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/data
  COMMAND ${CMAKE_COMMAND} -E copy ${lumarvo_data_dir}/lumarvo.1 ${PROJECT_BINARY_DIR}/data/lumarvo.1
  COMMAND gzip -9 -n -f ${PROJECT_BINARY_DIR}/data/lumarvo.1
  DEPENDS ${lumarvo_data_dir}/lumarvo.1
  COMMENT "Compressing the man page"
  VERBATIM)
add_custom_target(lumarvo_man_page ALL DEPENDS ${lumarvo_man_page})
install(FILES ${lumarvo_man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
