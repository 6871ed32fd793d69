# SPDX-License-Identifier: MIT
# Hardening: position-independent executables, stack canaries, checked libc calls (which need the
# optimiser) and a read-only relocation table resolved at start-up.
#
# A source build gets them from here. The Debian package gets them from dpkg-buildflags
# (DEB_BUILD_MAINT_OPTIONS in debian/rules), where a Debian maintainer sets a package's hardening,
# and turns this off, so that the flags come from one place and a maintainer's choice holds.
option(HIRFUT_HARDENING "Add the hardening compiler and linker flags" ON)
# The sanitizers check memory themselves; the checked libc calls would only hide their reports.
option(HIRFUT_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

if(HIRFUT_HARDENING)
  include(CheckPIESupported)
  check_pie_supported()
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  add_compile_options(-fstack-protector-strong)
  add_link_options(-Wl,-z,relro,-z,now)
  if(NOT HIRFUT_SANITIZE)
    add_compile_options($<$<NOT:$<CONFIG:Debug>>:-D_FORTIFY_SOURCE=2>)
  endif()
endif()

if(HIRFUT_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
