# Installing and the Debian package (cpack -G DEB).
# The program links only system libraries: no run path ($ORIGIN, as Qt's project setup proposes).
set_target_properties(hirfut PROPERTIES INSTALL_RPATH "")
install(TARGETS hirfut RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

set(CPACK_PACKAGE_NAME hirfut)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "Hírfutár")
set(CPACK_PACKAGE_CONTACT "Hírfutár developer <dev@hirfutar.local>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "see-through desktop text ticker")
set(CPACK_PACKAGE_DESCRIPTION
    "A small window with a see-through background in which one line of large\n\
italic text glides sideways. A compact settings panel in Hungarian changes\n\
the text, its size and colour, the speed and the direction; the text can be\n\
paused and stopped.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The libraries come from dpkg-shlibdeps; the xcb platform plugin ships in libqt6gui6, which the
# program links anyway. The layout's font is replaced by Liberation Sans.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-liberation")

include(CPack)
