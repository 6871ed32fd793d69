# SPDX-License-Identifier: MIT
# Installing the program. The Debian package is built from debian/ with dpkg-buildpackage; the
# desktop files and the manual page are installed by data/CMakeLists.txt.
# The program links only system libraries: no run path ($ORIGIN, as Qt's project setup proposes).
set_target_properties(hirfut PROPERTIES INSTALL_RPATH "")
install(TARGETS hirfut RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
