# Reads every include of the sources under SOURCES (src/) and refuses those
# that leave the layers, which the compiler alone would let through:
#
#   - a project header named relatively ("../app/form1.h") or without its
#     folder ("form1.h"), which the compiler finds beside the including file
#     whatever library it belongs to;
#   - a header of a folder the including folder may not use (a layer above,
#     or one beside it that it does not declare);
#   - a Qt header outside the platform rooms that wrap Qt, and any header
#     beyond the C++ standard library (POSIX, X, CUPS, iconv...) outside the
#     platform rooms that wrap the system.
#
#   cmake -DSOURCES=<src folder> -P CheckIncludes.cmake
#
# Every refusal is listed, file:line and why; the script then fails.
cmake_minimum_required(VERSION 3.25)
if(NOT SOURCES)
  message(FATAL_ERROR "CheckIncludes.cmake: give -DSOURCES=<the src folder>")
endif()

# The platform's rooms, each of which may use the rooms before it.
set(rooms text memory files lists process picture window_system toolkit print)
set(platform "")
foreach(room IN LISTS rooms)
  set(may_use_platform/${room} ${platform})
  list(APPEND platform platform/${room})
endforeach()

# What each folder above the platform may use, as the README's layout says.
set(may_use_model ${platform})
set(may_use_forms ${platform})
set(may_use_session model ${platform})
set(may_use_progress session forms ${platform})
set(may_use_manage session forms ${platform})
set(may_use_capture manage progress session forms model ${platform})
set(may_use_results progress session forms ${platform})
set(may_use_compare capture results manage progress session forms model ${platform})
set(may_use_app compare results capture manage progress session forms model ${platform})
# The command line: the plain cores; which of a folder's libraries it may
# link, the build says.
set(may_use_cli compare results capture manage progress forms model ${platform})
set(folders ${platform} model forms session progress manage capture results compare app cli)

# Where Qt and the system's own headers may be included.
set(qt_rooms platform/window_system platform/toolkit platform/print)
set(system_rooms platform/text platform/memory platform/files platform/process ${qt_rooms})
list(JOIN qt_rooms ", " qt_rooms_listed)
list(JOIN system_rooms ", " system_rooms_listed)

# The C++ standard library's headers, C's among them in their C++ names.
set(standard
  algorithm any array atomic barrier bit bitset charconv chrono codecvt compare complex concepts
  condition_variable coroutine deque exception execution expected filesystem format forward_list fstream
  functional future initializer_list iomanip ios iosfwd iostream istream iterator latch limits list locale
  map memory memory_resource mutex new numbers numeric optional ostream queue random ranges ratio regex
  scoped_allocator semaphore set shared_mutex source_location span sstream stack stdexcept stop_token
  streambuf string string_view syncstream system_error thread tuple type_traits typeindex typeinfo
  unordered_map unordered_set utility valarray variant vector version
  cassert cctype cerrno cfenv cfloat cinttypes climits clocale cmath csetjmp csignal cstdarg cstddef
  cstdint cstdio cstdlib cstring ctime cuchar cwchar cwctype)

# The folder a source lies in, or a project include names: the platform's
# rooms apart, its first part.
function(folder_of path out)
  if(path MATCHES "^platform/([^/]+)/")
    set(${out} platform/${CMAKE_MATCH_1} PARENT_SCOPE)
  elseif(path MATCHES "^([^/]+)/")
    set(${out} ${CMAKE_MATCH_1} PARENT_SCOPE)
  else()
    set(${out} "" PARENT_SCOPE)
  endif()
endfunction()

set(refusals "")
file(GLOB_RECURSE files RELATIVE ${SOURCES} ${SOURCES}/*.cpp ${SOURCES}/*.h)
list(SORT files)
foreach(file IN LISTS files)
  folder_of(${file} folder)
  if(NOT folder IN_LIST folders)
    list(APPEND refusals "${file}: lies in no folder of the layers")
    continue()
  endif()
  file(STRINGS ${SOURCES}/${file} lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]*)[>\"]")
      continue()
    endif()
    set(quote ${CMAKE_MATCH_1})
    set(header ${CMAKE_MATCH_2})
    if(quote STREQUAL "<")
      set(at "${file}:${number}: #include <${header}>")
    else()
      set(at "${file}:${number}: #include \"${header}\"")
    endif()
    if(quote STREQUAL "\"")
      folder_of(${header} used)
      if(header MATCHES "(^|/)\\.\\.?/" OR header MATCHES "^/")
        list(APPEND refusals "${at}: a header named relatively (name it from src/, as \"folder/header.h\")")
      elseif(used STREQUAL "")
        list(APPEND refusals "${at}: a header without its folder (name it from src/, as \"folder/header.h\")")
      elseif(NOT used STREQUAL folder AND NOT used IN_LIST may_use_${folder})
        list(APPEND refusals "${at}: ${folder}/ may not use ${used}/ (the layers in the README's Layout)")
      endif()
    elseif(header MATCHES "^Q" OR header MATCHES "^Qt[A-Za-z]*/")
      if(NOT folder IN_LIST qt_rooms)
        list(APPEND refusals "${at}: Qt only in ${qt_rooms_listed}")
      endif()
    elseif(NOT header IN_LIST standard AND NOT folder IN_LIST system_rooms)
      list(APPEND refusals "${at}: the system's headers (POSIX, X, iconv...) only in ${system_rooms_listed}")
    endif()
  endforeach()
endforeach()

if(refusals)
  list(LENGTH refusals count)
  list(JOIN refusals "\n  " listed)
  message(FATAL_ERROR "${count} include(s) leave the layers:\n  ${listed}\n")
endif()
