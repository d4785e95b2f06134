# Builds every file under resources/ into a target as a table of (number, type) to bytes.
#
# A resource is resources/<type folder>/<number>_<name>.<ext>; the folder gives its type. The
# bytes are pulled in by the assembler (.incbin), each followed by one zero byte so that texts
# end like C strings, and the table lives in a generated source of the target. Adding a file
# re-runs the configure step (CONFIGURE_DEPENDS); changing one rebuilds the table.

function(qv_resources target)
  set(root ${CMAKE_SOURCE_DIR}/resources)
  set(types strings string texts text shaders binary bitmaps bitmap rcdata rcdata icons icon
            menus menu dialogs dialog)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS ${root}/*)
  list(SORT files)
  set(blobs "")
  set(decls "")
  set(rows "")
  set(used "")
  set(n 0)
  foreach(file ${files})
    file(RELATIVE_PATH rel ${root} ${file})
    if(NOT rel MATCHES "/")
      continue()  # notes beside the folders
    endif()
    if(NOT rel MATCHES "^([a-z]+)/([0-9]+)_[^/]+$")
      message(FATAL_ERROR "resources/${rel}: resources are named <type>/<number>_<name>")
    endif()
    set(folder ${CMAKE_MATCH_1})
    set(id ${CMAKE_MATCH_2})
    list(FIND types ${folder} at)
    math(EXPR odd "${at} % 2")
    if(at LESS 0 OR odd)
      message(FATAL_ERROR "resources/${rel}: unknown resource folder '${folder}'")
    endif()
    math(EXPR at "${at} + 1")
    list(GET types ${at} type)
    if("${type}:${id}" IN_LIST used)
      message(FATAL_ERROR "resources/${rel}: a second ${type} resource ${id}")
    endif()
    list(APPEND used "${type}:${id}")
    string(APPEND blobs "    \".balign 16\\n\"\n    \"qv_resource_${n}: .incbin \\\"${file}\\\"\\n\"\n"
                        "    \"qv_resource_${n}_end: .byte 0\\n\"\n")
    string(APPEND decls "extern \"C\" const uint8_t qv_resource_${n}[], qv_resource_${n}_end[];\n")
    string(APPEND rows "    {${id}, ResourceType::${type}, qv_resource_${n}, qv_resource_${n}_end, \"${rel}\"},\n")
    math(EXPR n "${n} + 1")
  endforeach()
  if(n EQUAL 0)
    string(APPEND rows "    {0, ResourceType::string, nullptr, nullptr, \"\"},\n")
  endif()
  set(out ${CMAKE_BINARY_DIR}/generated/resource_table.cpp)
  file(CONFIGURE OUTPUT ${out} @ONLY CONTENT [=[// Generated from resources/ by cmake/resources.cmake; do not edit.
#include "platform/resource_store.h"

asm(".pushsection .rodata\n"
@blobs@    ".popsection\n");

@decls@
const ResourceEntry kResourceTable[] = {
@rows@};
const int kResourceTableSize = @n@;
]=])
  target_sources(${target} PRIVATE ${out})
  set_source_files_properties(${out} PROPERTIES OBJECT_DEPENDS "${files}")
  # The blobs are labels of top-level assembly, which the link-time optimiser does not see.
  if(CMAKE_INTERPROCEDURAL_OPTIMIZATION)
    set_source_files_properties(${out} PROPERTIES COMPILE_OPTIONS -fno-lto)
  endif()
endfunction()
