# Compiles checked-in data files (catalogue rows, schema texts, code-page
# tables) into the program, so that nothing is read from disk at run time.
#
#   qor_embed_data(<target> <symbol> <file>)
#
# adds to <target> a generated source that defines, in namespace qor::data,
#   extern const char <symbol>[];          // the file's bytes, NUL added
#   extern const std::size_t <symbol>Size; // the number of bytes, NUL not counted
# Declare them where they are used:
#   namespace qor::data { extern const char <symbol>[]; extern const std::size_t <symbol>Size; }

set(QOR_EMBED_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/EmbedDataScript.cmake)

function(qor_embed_data target symbol file)
  get_filename_component(abs ${file} ABSOLUTE)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/embedded/${symbol}.cpp)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${abs} -DOUTPUT=${out} -DSYMBOL=${symbol} -P ${QOR_EMBED_SCRIPT}
    DEPENDS ${abs} ${QOR_EMBED_SCRIPT}
    COMMENT "Embedding ${file}"
    VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()
