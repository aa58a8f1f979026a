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

# The menu icon: the window icon's design at every size a desktop asks for, and
# scalable, drawn by src/assets/generator (src/assets/generate.sh) and committed.
set(lumarvo_icon_sizes 16 24 32 48 64 128 256)
foreach(size IN LISTS lumarvo_icon_sizes)
  install(FILES ${lumarvo_data_dir}/icons/lumarvo-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps
    RENAME lumarvo.png)
endforeach()
install(FILES ${lumarvo_data_dir}/icons/lumarvo.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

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

# The changelog, compressed the same way, where Debian keeps a native package's.
set(lumarvo_changelog ${PROJECT_BINARY_DIR}/data/changelog.gz)
add_custom_command(
  OUTPUT ${lumarvo_changelog}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/data
  COMMAND ${CMAKE_COMMAND} -E copy ${lumarvo_data_dir}/changelog ${PROJECT_BINARY_DIR}/data/changelog
  COMMAND gzip -9 -n -f ${PROJECT_BINARY_DIR}/data/changelog
  DEPENDS ${lumarvo_data_dir}/changelog
  COMMENT "Compressing the changelog"
  VERBATIM)
add_custom_target(lumarvo_changelog ALL DEPENDS ${lumarvo_changelog})
install(FILES ${lumarvo_changelog} DESTINATION ${CMAKE_INSTALL_DOCDIR})
