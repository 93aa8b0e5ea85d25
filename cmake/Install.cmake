# What `cmake --install` puts where, and the Debian package CPack makes of
# it (scripts/package): the programs qor5, qorbusi-cli and qorconf-cli, the
# libraries libqorbusi.so.3 and libqorconf.so.1 with their headers and
# pkg-config files, the program's own libraries in a folder of their own
# (found through the run path), the example configurations and the template
# unit qor5@.service.
include(GNUInstallDirs)

# Installing builds nothing: scripts/package builds what it installs, and
# the package test of a built tree must not build the rest.
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY TRUE)

set(QOR_PRIVATE_LIBDIR ${CMAKE_INSTALL_LIBDIR}/qor5)

# The run paths from each installed file's folder to the private libraries.
file(RELATIVE_PATH qor_bin_to_private /${CMAKE_INSTALL_BINDIR} /${QOR_PRIVATE_LIBDIR})
file(RELATIVE_PATH qor_lib_to_private /${CMAKE_INSTALL_LIBDIR} /${QOR_PRIVATE_LIBDIR})
file(RELATIVE_PATH qor_bin_to_lib /${CMAKE_INSTALL_BINDIR} /${CMAKE_INSTALL_LIBDIR})
set_target_properties(qor5 PROPERTIES INSTALL_RPATH "$ORIGIN/${qor_bin_to_private}")
# The two tools use the public libraries beside the system's, wherever the
# tree is installed.
set_target_properties(qorbusi-cli qorconf-cli PROPERTIES INSTALL_RPATH "$ORIGIN/${qor_bin_to_lib};$ORIGIN/${qor_bin_to_private}")
set_target_properties(qorbusi qorconf PROPERTIES INSTALL_RPATH "$ORIGIN/${qor_lib_to_private}")

install(TARGETS qor5 qorbusi-cli qorconf-cli RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS qorbusi qorconf LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(FILES ${PROJECT_SOURCE_DIR}/src/qorbusi/include/qorbusi.h ${PROJECT_SOURCE_DIR}/src/qorbusi/include/QorBusiClass.hpp
              ${PROJECT_SOURCE_DIR}/src/qorconf/include/qorconf.h ${PROJECT_SOURCE_DIR}/src/qorconf/include/QorConfClass.hpp
        DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})

# Built static, the program's libraries are inside the programs already.
if(QOR_SHARED_LIBS)
  get_property(qor_libraries GLOBAL PROPERTY QOR_LIBRARIES)
  set_target_properties(${qor_libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${qor_libraries} LIBRARY DESTINATION ${QOR_PRIVATE_LIBDIR} NAMELINK_SKIP)
endif()

# pkg-config files of the two libraries, relative to where they lie.
file(RELATIVE_PATH QOR_PC_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
string(REGEX REPLACE "/$" "" QOR_PC_PREFIX "${QOR_PC_PREFIX}")
foreach(qor_pc IN ITEMS "qorbusi;3.0.0;the workstation library of the Qor5 interface server"
                        "qorconf;1.0.0;the configuration-definition library of the Qor5 interface server")
  list(GET qor_pc 0 QOR_PC_NAME)
  list(GET qor_pc 1 QOR_PC_VERSION)
  list(GET qor_pc 2 QOR_PC_DESCRIPTION)
  configure_file(${PROJECT_SOURCE_DIR}/cmake/library.pc.in ${PROJECT_BINARY_DIR}/${QOR_PC_NAME}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${QOR_PC_NAME}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()

# The example configurations, without what their runs leave beside them.
install(DIRECTORY ${PROJECT_SOURCE_DIR}/examples/ DESTINATION ${CMAKE_INSTALL_DATADIR}/qor5/examples
        FILES_MATCHING PATTERN "Qor5Config.Xml")

# The template unit: "systemctl start qor5@hotel" runs the program on
# /etc/qor5/hotel/Qor5Config.Xml, as --write-unit does for one path. It names
# the program under the prefix installed to, which only the installation
# knows (the package's is not the build's).
install(CODE "set(QOR_UNIT_TEMPLATE \"${PROJECT_SOURCE_DIR}/data/systemd/qor5.service.in\")
set(QOR_UNIT_FILE \"${PROJECT_BINARY_DIR}/qor5@.service\")
set(QOR_UNIT_BINDIR \"${CMAKE_INSTALL_BINDIR}\")")
install(SCRIPT ${PROJECT_SOURCE_DIR}/cmake/InstallUnit.cmake)

# The Debian package.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME qor5)
set(CPACK_PACKAGE_VENDOR "Qor5")
set(CPACK_PACKAGE_CONTACT "Qor5 maintainers <qor5@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Hotel interface server")
set(CPACK_PACKAGE_DESCRIPTION
    "Links a hotel's property-management system with its telephone switches, door locks, point-of-sale, payment, pay-TV, minibar and other systems.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES TRUE)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION net)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The SQL drivers and the display plugins are loaded at run time, so the
# library scan does not see them.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "adduser, libqt6sql6-sqlite, qt6-qpa-plugins")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "libqt6sql6-psql, zip")
set(CPACK_DEBIAN_COMPRESSION_TYPE gzip)
set(CPACK_DEBIAN_PACKAGE_CONTROL_EXTRA "${PROJECT_SOURCE_DIR}/cmake/debian/postinst;${PROJECT_SOURCE_DIR}/cmake/debian/postrm")
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION TRUE)
include(CPack)
