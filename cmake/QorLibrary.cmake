# Adds one library of the tree from its source folders:
#
#   qor_add_library(<name> DIRS <dir>... [SOURCES <file>...] [EXCLUDE <regex>]
#                   [DEPS <target>...] [PRIVATE_DEPS <target>...])
#
# Every .cpp, .h and .qrc in the folders (relative to src/) is built into the
# library <name>, shared unless QOR_SHARED_LIBS is off; a new class is one header/source pair and nothing
# else. DEPS are the libraries its headers build on, PRIVATE_DEPS those only
# its sources use.
#
# A library sees only its own folders and those of the libraries it names:
# each library gets an include folder of its own in the build tree, holding
# a link to each of its source folders, and passes it on to the libraries
# above it. So "#include "xml/XmlDocClass.h"" in a library that does not
# build on qorxml does not compile.
function(qor_add_library name)
  cmake_parse_arguments(ARG "" "EXCLUDE" "DIRS;SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  set(src_root ${PROJECT_SOURCE_DIR}/src)
  set(include_root ${PROJECT_BINARY_DIR}/include/${name})
  set(sources ${ARG_SOURCES})
  foreach(dir IN LISTS ARG_DIRS)
    file(GLOB dir_sources CONFIGURE_DEPENDS
         ${src_root}/${dir}/*.cpp ${src_root}/${dir}/*.h ${src_root}/${dir}/*.qrc)
    list(APPEND sources ${dir_sources})
    get_filename_component(link_parent ${include_root}/${dir} DIRECTORY)
    file(MAKE_DIRECTORY ${link_parent})
    file(CREATE_LINK ${src_root}/${dir} ${include_root}/${dir} SYMBOLIC)
  endforeach()
  if(ARG_EXCLUDE)
    list(FILTER sources EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  if(QOR_SHARED_LIBS)
    add_library(${name} SHARED ${sources})
  else()
    add_library(${name} STATIC ${sources})
  endif()
  qor_precompile(${name})
  target_include_directories(${name} PUBLIC ${include_root})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  # The installation takes every library of the program (cmake/Install.cmake).
  set_property(GLOBAL APPEND PROPERTY QOR_LIBRARIES ${name})
endfunction()
