# The newest release's notes, read from the app's own "What's new" table (src/care/appchangelogentries.cpp,
# whose first entry is this version): the package's changelog and the AppStream file's <release> say the
# same. The configure fails when the table's newest entry is not this version and build number, so a
# version change without its notes cannot ship.
#   ZV_RELEASE_NOTES_CHANGELOG  the notes as the Debian changelog's "  * " lines
#   ZV_RELEASE_NOTES_XML        the same as AppStream <li> lines
#   ZV_RELEASE_DATE_RFC   ZELVANE_RELEASE_DATE in the changelog's date form
file(READ ${PROJECT_SOURCE_DIR}/src/care/appchangelogentries.cpp _zv_changelog)
string(REGEX MATCH "\\{QStringLiteral\\(\"([0-9.]+)\"\\), ([0-9]+), \\{([^}]*)\\}\\}" _zv_newest "${_zv_changelog}")
if(NOT _zv_newest)
  message(FATAL_ERROR "src/care/appchangelogentries.cpp: no release entry found")
endif()
set(_zv_newest_version ${CMAKE_MATCH_1})
set(_zv_newest_code ${CMAKE_MATCH_2})
set(_zv_newest_notes "${CMAKE_MATCH_3}")
if(NOT _zv_newest_version STREQUAL PROJECT_VERSION OR NOT _zv_newest_code EQUAL ZELVANE_BUILD_NUMBER)
  message(FATAL_ERROR "The newest entry of src/care/appchangelogentries.cpp is ${_zv_newest_version} "
    "(${_zv_newest_code}), the project's version ${PROJECT_VERSION} (${ZELVANE_BUILD_NUMBER}): add this "
    "version's notes there.")
endif()
string(REGEX MATCHALL "QStringLiteral\\(\"[^\"]*\"\\)" _zv_literals "${_zv_newest_notes}")
set(ZV_RELEASE_NOTES_CHANGELOG)
set(ZV_RELEASE_NOTES_XML)
foreach(literal ${_zv_literals})
  string(REGEX REPLACE "^QStringLiteral\\(\"(.*)\"\\)$" "\\1" note "${literal}")
  if(note MATCHES "\\\\")
    message(FATAL_ERROR "A release note with an escape, which the package's changelog cannot take: ${note}")
  endif()
  string(APPEND ZV_RELEASE_NOTES_CHANGELOG "  * ${note}\n")
  string(REPLACE "&" "&amp;" xml "${note}")
  string(REPLACE "<" "&lt;" xml "${xml}")
  string(REPLACE ">" "&gt;" xml "${xml}")
  string(APPEND ZV_RELEASE_NOTES_XML "          <li>${xml}</li>\n")
endforeach()
string(STRIP "${ZV_RELEASE_NOTES_XML}" ZV_RELEASE_NOTES_XML)
string(STRIP "${ZV_RELEASE_NOTES_CHANGELOG}" ZV_RELEASE_NOTES_CHANGELOG)
string(PREPEND ZV_RELEASE_NOTES_CHANGELOG "  ")
string(PREPEND ZV_RELEASE_NOTES_XML "          ")

# RFC 2822's day and month names for the release date (Sakamoto's weekday rule).
string(REGEX MATCH "^([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])$" _zv_date "${ZELVANE_RELEASE_DATE}")
if(NOT _zv_date)
  message(FATAL_ERROR "ZELVANE_RELEASE_DATE is not YYYY-MM-DD: ${ZELVANE_RELEASE_DATE}")
endif()
math(EXPR _zv_y "${CMAKE_MATCH_1}")
math(EXPR _zv_m "${CMAKE_MATCH_2} + 0")
math(EXPR _zv_d "${CMAKE_MATCH_3} + 0")
set(_zv_offsets 0 3 2 5 0 3 5 1 4 6 2 4)
math(EXPR _zv_index "${_zv_m} - 1")
list(GET _zv_offsets ${_zv_index} _zv_offset)
if(_zv_m LESS 3)
  math(EXPR _zv_y "${_zv_y} - 1")
endif()
math(EXPR _zv_weekday "(${_zv_y} + ${_zv_y} / 4 - ${_zv_y} / 100 + ${_zv_y} / 400 + ${_zv_offset} + ${_zv_d}) % 7")
set(_zv_days Sun Mon Tue Wed Thu Fri Sat)
set(_zv_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
list(GET _zv_days ${_zv_weekday} _zv_day_name)
list(GET _zv_months ${_zv_index} _zv_month_name)
set(ZV_RELEASE_DATE_RFC "${_zv_day_name}, ${CMAKE_MATCH_3} ${_zv_month_name} ${CMAKE_MATCH_1} 00:00:00 +0000")
