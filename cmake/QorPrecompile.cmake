# Precompiled headers for the Qt and standard headers nearly every unit of
# the tree includes:
#
#   qor_precompile(<target> [TESTS])
#
# compiles them once for <target> instead of once for each of its sources;
# TESTS adds GoogleTest for a test program. Only headers of Qt Core and the
# standard library are taken, which every library of the tree builds on, so
# a library still sees no header of a library it does not name.
#
# QOR_PRECOMPILE is on unless a compiler launcher is set: a compiler cache
# already compiles each unit once, and caching units that read a precompiled
# header needs settings of the cache's own.
if(CMAKE_CXX_COMPILER_LAUNCHER)
  set(qor_precompile_default OFF)
else()
  set(qor_precompile_default ON)
endif()
option(QOR_PRECOMPILE "Precompiled headers for the Qt and standard headers" ${qor_precompile_default})

set(QOR_PRECOMPILED_HEADERS
    <QByteArray> <QDateTime> <QDir> <QFile> <QHash> <QList> <QObject> <QPointer> <QRegularExpression>
    <QString> <QStringList> <QVariant>
    <algorithm> <functional> <memory> <optional> <vector>)

function(qor_precompile target)
  cmake_parse_arguments(ARG "TESTS" "" "" ${ARGN})
  if(NOT QOR_PRECOMPILE)
    return()
  endif()
  # A program of one or two units gains nothing from a header compiled for it.
  get_target_property(sources ${target} SOURCES)
  list(FILTER sources INCLUDE REGEX "\\.cpp$")
  list(LENGTH sources count)
  if(count LESS 3)
    return()
  endif()
  set(headers ${QOR_PRECOMPILED_HEADERS})
  if(ARG_TESTS)
    list(APPEND headers <gtest/gtest.h>)
  endif()
  target_precompile_headers(${target} PRIVATE ${headers})
endfunction()
