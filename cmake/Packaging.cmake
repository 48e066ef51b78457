# The installed layout and the Debian package.
#
# `cmake --install` installs the programs and their man pages under the prefix.
# `cpack -G DEB` (or `cmake --build build --target package`) builds
# avistor_<version>_<arch>.deb, which adds the files that only a system package
# may own: the login hook in /etc/profile.d and its settings in
# /etc/default/avistor (both conffiles), the examples, the README, the
# copyright file and a Debian changelog under /usr/share/doc/avistor. Those are
# the component "debian", left out of a plain install.
#
# Included at the end of the top-level CMakeLists.txt, after every program
# target, so that the rules below see the targets that exist.

include(GNUInstallDirs)

set(AVISTOR_DEB_MAINTAINER "AVISTOR maintainers <maintainers@users.noreply.c-seed-678097fc.example>"
    CACHE STRING "The Maintainer field of the Debian package")

set(avistor_pkg_dir ${CMAKE_BINARY_DIR}/packaging)
set(avistor_doc_dir ${CMAKE_INSTALL_DATAROOTDIR}/doc/${PROJECT_NAME})
file(MAKE_DIRECTORY ${avistor_pkg_dir})

# Compresses `source` into `output` as Debian wants it: gzip -9, and no name
# or time stamp in the header, so that the same input gives the same bytes.
function(avistor_gzip source output)
  add_custom_command(OUTPUT ${output}
    COMMAND sh -c "gzip -9n -c \"$1\" > \"$2\"" gzip ${source} ${output}
    DEPENDS ${source}
    COMMENT "Compressing ${source}"
    VERBATIM)
endfunction()

# ---- Programs and man pages ---------------------------------------------------

if(TARGET avistor-admin)
  install(TARGETS avistor-admin RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
endif()

set(avistor_generated)
foreach(page avistor avistor-admin)
  if(EXISTS ${PROJECT_SOURCE_DIR}/doc/${page}.1)
    # The page's header names the version as @PROJECT_VERSION@; the copy in the
    # build directory (build/man/) carries the project's version.
    configure_file(${PROJECT_SOURCE_DIR}/doc/${page}.1 ${PROJECT_BINARY_DIR}/man/${page}.1 @ONLY)
    avistor_gzip(${PROJECT_BINARY_DIR}/man/${page}.1 ${avistor_pkg_dir}/${page}.1.gz)
    list(APPEND avistor_generated ${avistor_pkg_dir}/${page}.1.gz)
    install(FILES ${avistor_pkg_dir}/${page}.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  endif()
endforeach()

# ---- Files of the package alone -----------------------------------------------

# The Debian changelog of a package built from these sources: one entry, for
# this version. SOURCE_DATE_EPOCH makes its date reproducible.
string(TIMESTAMP avistor_changelog_date "%a, %d %b %Y %H:%M:%S +0000" UTC)
file(WRITE ${avistor_pkg_dir}/changelog
  "${PROJECT_NAME} (${PROJECT_VERSION}) unstable; urgency=medium\n"
  "\n"
  "  * Package built from the AVISTOR sources, version ${PROJECT_VERSION}.\n"
  "\n"
  " -- ${AVISTOR_DEB_MAINTAINER}  ${avistor_changelog_date}\n")
avistor_gzip(${avistor_pkg_dir}/changelog ${avistor_pkg_dir}/changelog.gz)
avistor_gzip(${PROJECT_SOURCE_DIR}/README.md ${avistor_pkg_dir}/README.md.gz)
list(APPEND avistor_generated ${avistor_pkg_dir}/changelog.gz ${avistor_pkg_dir}/README.md.gz)
add_custom_target(avistor_package_files ALL DEPENDS ${avistor_generated})

install(FILES examples/profile.d/avistor.sh DESTINATION /etc/profile.d
  COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES examples/default/avistor DESTINATION /etc/default
  COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES
    examples/news.txt
    examples/desktop/avistor-autostart.desktop
    examples/desktop/avistor-desktop
  DESTINATION ${avistor_doc_dir}/examples
  COMPONENT debian EXCLUDE_FROM_ALL)
install(FILES
    cmake/debian/copyright
    ${avistor_pkg_dir}/changelog.gz
    ${avistor_pkg_dir}/README.md.gz
  DESTINATION ${avistor_doc_dir}
  COMPONENT debian EXCLUDE_FROM_ALL)

# dpkg keeps an administrator's changes to these over upgrades, leaves them on
# removal and deletes them on purge.
file(WRITE ${avistor_pkg_dir}/conffiles "/etc/default/avistor\n/etc/profile.d/avistor.sh\n")

# ---- CPack --------------------------------------------------------------------

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "AVISTOR")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# One package with every component, the package-only files included.
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)
get_cmake_property(CPACK_COMPONENTS_ALL COMPONENTS)

set(CPACK_DEBIAN_PACKAGE_NAME ${PROJECT_NAME})
set(CPACK_DEBIAN_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${AVISTOR_DEB_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION admin)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA ${avistor_pkg_dir}/conffiles)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)
string(CONCAT CPACK_DEBIAN_PACKAGE_DESCRIPTION
  "login news for Linux workstations\n"
  "AVISTOR shows short news messages to users when they log in at a terminal.\n"
  "The administrator writes plain-text news data files on a path that every\n"
  "workstation shares; each user sees every message that is still due for\n"
  "them, page by page, and acknowledges the important ones by typing one of\n"
  "their accepted responses. A small record per user remembers what was shown.\n"
  "\n"
  "The login hook in /etc/profile.d does nothing until the paths of the news\n"
  "data file and the shared directories are set in /etc/default/avistor.")

include(CPack)
