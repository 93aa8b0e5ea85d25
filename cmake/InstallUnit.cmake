# Run by the installation (cmake/Install.cmake): fills the unit template for
# the template unit qor5@.service with the program's path under the prefix
# installed to and installs it with the system's units of that prefix.
set(QOR_UNIT_CONFIG_DIR /etc/qor5/%i)
set(QOR_UNIT_DESCRIPTION "Starts Qor5 as service via ${QOR_UNIT_CONFIG_DIR}/Qor5Config.Xml")
set(QOR_UNIT_EXEC_START "\"${CMAKE_INSTALL_PREFIX}/${QOR_UNIT_BINDIR}/qor5\" \"${QOR_UNIT_CONFIG_DIR}/Qor5Config.Xml\" -I")
set(QOR_UNIT_WORKING_DIRECTORY ${QOR_UNIT_CONFIG_DIR})
set(QOR_UNIT_READ_WRITE_PATHS "ReadWritePaths=${QOR_UNIT_CONFIG_DIR}")
configure_file(${QOR_UNIT_TEMPLATE} ${QOR_UNIT_FILE} @ONLY)
file(INSTALL ${QOR_UNIT_FILE} DESTINATION ${CMAKE_INSTALL_PREFIX}/lib/systemd/system)
