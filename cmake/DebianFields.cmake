# What the Debian package states about the program, each fact kept in one
# place there and taken from it by everything built that tells it:
#   NUPELUKA_VERSION, NUPELUKA_RELEASE_DATE (YYYY-MM-DD): the changelog's latest entry;
#   NUPELUKA_MAINTAINER ("Name <address>", where bugs go), NUPELUKA_HOMEPAGE: the control file.
set(debian_folder ${CMAKE_CURRENT_LIST_DIR}/../debian)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${debian_folder}/changelog ${debian_folder}/control)

file(STRINGS ${debian_folder}/changelog heading LIMIT_COUNT 1)
if(NOT heading MATCHES "^nupeluka \\(([0-9]+(\\.[0-9]+)*)\\) ")
  message(FATAL_ERROR "debian/changelog: the latest entry gives no version of the form 1.30: ${heading}")
endif()
set(NUPELUKA_VERSION ${CMAKE_MATCH_1})

file(STRINGS ${debian_folder}/changelog trailers REGEX "^ -- ")
list(GET trailers 0 trailer)
if(NOT trailer MATCHES ", ([0-9]?[0-9]) ([A-Z][a-z][a-z]) ([0-9][0-9][0-9][0-9]) ")
  message(FATAL_ERROR "debian/changelog: the latest entry's date is not in the form of `date -R`: ${trailer}")
endif()
set(day ${CMAKE_MATCH_1})
set(year ${CMAKE_MATCH_3})
set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(FIND months ${CMAKE_MATCH_2} month)
math(EXPR month "${month} + 1")
string(REGEX REPLACE "^([0-9])$" "0\\1" day ${day})
string(REGEX REPLACE "^([0-9])$" "0\\1" month ${month})
set(NUPELUKA_RELEASE_DATE ${year}-${month}-${day})

foreach(field Maintainer Homepage)
  file(STRINGS ${debian_folder}/control line REGEX "^${field}: " LIMIT_COUNT 1)
  string(REGEX REPLACE "^${field}: *" "" value "${line}")
  if(value STREQUAL "")
    message(FATAL_ERROR "debian/control has no ${field}")
  endif()
  string(TOUPPER ${field} name)
  set(NUPELUKA_${name} "${value}")
endforeach()
