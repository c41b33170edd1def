# A library of one layer. Its headers are reachable only through the
# library: a file sees the headers of its own library and of the libraries
# it uses, and an include of any other header (a layer above, or one it does
# not declare) fails to build.
#
#   nupeluka_layer(NAME [SOURCES file.cpp...] [HEADERS file.h...]
#                  [USES lib...] [PRIVATE_USES lib...])
#
# Each source's header of the same name is published with it; HEADERS names
# headers without a source of their own. A library without sources is
# header-only.
function(nupeluka_layer name)
  cmake_parse_arguments(PARSE_ARGV 1 ARG "" "" "SOURCES;HEADERS;USES;PRIVATE_USES")
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    set(scope PUBLIC)
  else()
    add_library(${name} INTERFACE)
    set(scope INTERFACE)
  endif()

  set(headers ${ARG_HEADERS})
  foreach(source IN LISTS ARG_SOURCES)
    string(REGEX REPLACE "\\.cpp$" ".h" header ${source})
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${header})
      list(APPEND headers ${header})
    endif()
  endforeach()

  file(RELATIVE_PATH folder ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
  set(published ${CMAKE_BINARY_DIR}/layers/${name})
  file(REMOVE_RECURSE ${published})
  foreach(header IN LISTS headers)
    file(MAKE_DIRECTORY ${published}/${folder})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${header} ${published}/${folder}/${header} SYMBOLIC)
  endforeach()
  target_include_directories(${name} ${scope} ${published})
  target_link_libraries(${name} ${scope} ${ARG_USES})
  if(ARG_PRIVATE_USES)
    target_link_libraries(${name} PRIVATE ${ARG_PRIVATE_USES})
  endif()
endfunction()

# Fails the configuration when a plain core reaches, through what it uses or
# what those use in turn, a library of windows or Qt itself.
#
#   nupeluka_plain_cores(lib...)
function(nupeluka_plain_cores)
  set(windows forms platform_toolkit platform_window_system platform_print)
  foreach(core IN LISTS ARGN)
    set(pending ${core})
    set(reached "")
    while(pending)
      list(POP_FRONT pending library)
      if(library IN_LIST reached OR NOT TARGET ${library})
        continue()
      endif()
      list(APPEND reached ${library})
      if(library IN_LIST windows OR library MATCHES "^Qt6::")
        message(FATAL_ERROR "The plain core ${core} reaches ${library}, a library of windows: it may use the "
                            "texts, the other plain cores and the platform below the toolkit only.")
      endif()
      get_target_property(interface ${library} INTERFACE_LINK_LIBRARIES)
      get_target_property(own ${library} LINK_LIBRARIES)
      foreach(used IN LISTS interface own)
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" used "${used}")
        if(used AND NOT used MATCHES "-NOTFOUND$")
          list(APPEND pending ${used})
        endif()
      endforeach()
    endwhile()
  endforeach()
endfunction()
