# The game in a desktop's menu and software centre: a menu entry that starts
# it in a terminal, its icon in the hicolor theme, and AppStream metadata
# whose releases are the entries of NEWS. An unreleased entry is a development
# release, of this version and dated by this build.
#
# Included by cmake/Packaging.cmake, which gives it the build's day.
if(NOT ZGADYWANKA_DATE)
  message(FATAL_ERROR "Desktop.cmake needs ZGADYWANKA_DATE, set by Packaging.cmake")
endif()
set(ZGADYWANKA_RELEASES "")
foreach(_version _date IN ZIP_LISTS ZGADYWANKA_NEWS_VERSIONS ZGADYWANKA_NEWS_DATES)
  if(_date STREQUAL "unreleased")
    string(APPEND ZGADYWANKA_RELEASES "    <release version=\"${ZGADYWANKA_VERSION}\" "
           "date=\"${ZGADYWANKA_DATE}\" type=\"development\"/>\n")
  else()
    string(SUBSTRING ${_date} 0 10 _day)
    string(APPEND ZGADYWANKA_RELEASES "    <release version=\"${_version}\" date=\"${_day}\"/>\n")
  endif()
endforeach()

# The developer's id is the game's own without its last part (org.example).
string(REGEX REPLACE "\\.[^.]+$" "" ZGADYWANKA_DEVELOPER_ID ${ZGADYWANKA_ID})

configure_file(desktop/zgadywanka.desktop.in ${ZGADYWANKA_ID}.desktop @ONLY)
configure_file(desktop/zgadywanka.metainfo.xml.in ${ZGADYWANKA_ID}.metainfo.xml @ONLY)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${ZGADYWANKA_ID}.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${CMAKE_CURRENT_BINARY_DIR}/${ZGADYWANKA_ID}.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)

set(_icons ${CMAKE_INSTALL_DATADIR}/icons/hicolor)
install(FILES icons/zgadywanka.svg DESTINATION ${_icons}/scalable/apps
        RENAME ${ZGADYWANKA_ID}.svg)
file(GLOB _pngs CONFIGURE_DEPENDS icons/zgadywanka-*.png)
foreach(_png IN LISTS _pngs)
  string(REGEX MATCH "([0-9]+)\\.png$" _ "${_png}")
  install(FILES ${_png} DESTINATION ${_icons}/${CMAKE_MATCH_1}x${CMAKE_MATCH_1}/apps
          RENAME ${ZGADYWANKA_ID}.png)
endforeach()
