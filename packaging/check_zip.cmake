# cmake -DZIP=... -DPROGRAM=... -DUNPACKED=... -P check_zip.cmake: the zip
# Windows users download holds, in one folder named as the zip is, the
# program that its checks passed (the same bytes) and README.txt with
# Windows line endings, and nothing else; every file README.txt names is
# there beside it.
cmake_minimum_required(VERSION 3.25)
get_filename_component(folder ${ZIP} NAME_WLE)
file(REMOVE_RECURSE ${UNPACKED})
file(ARCHIVE_EXTRACT INPUT ${ZIP} DESTINATION ${UNPACKED})
file(GLOB_RECURSE held RELATIVE ${UNPACKED} ${UNPACKED}/*)
list(SORT held)
get_filename_component(program_name ${PROGRAM} NAME)
set(expected ${folder}/README.txt ${folder}/${program_name})
if(NOT held STREQUAL expected)
  message(FATAL_ERROR "the zip holds ${held}, not ${expected}")
endif()
file(SHA256 ${PROGRAM} built)
file(SHA256 ${UNPACKED}/${folder}/${program_name} zipped)
if(NOT zipped STREQUAL built)
  message(FATAL_ERROR "the zip's ${program_name} is not the program that was built and checked")
endif()
# Read as bytes in hexadecimal, a space after each (a text read would lose
# the carriage returns); a line feed (0a) after a byte other than 0d, or first,
# ends a line without one.
file(READ ${UNPACKED}/${folder}/README.txt text HEX)
string(REGEX REPLACE ".." "\\0 " bytes "${text}")
if("xx ${bytes}" MATCHES "([^d]|[^0]d) 0a ")
  message(FATAL_ERROR "README.txt ends a line without a carriage return, which Notepad may not show")
endif()
if(NOT bytes MATCHES "0d 0a $")
  message(FATAL_ERROR "README.txt is not lines of text ending in CR LF")
endif()
file(STRINGS ${UNPACKED}/${folder}/README.txt words REGEX "[A-Za-z0-9_-]+\\.(exe|dll|txt)")
string(REGEX MATCHALL "[A-Za-z0-9_-]+\\.(exe|dll|txt)" named "${words}")
if(NOT named)
  message(FATAL_ERROR "README.txt names no file of the zip")
endif()
foreach(file IN LISTS named)
  if(NOT EXISTS ${UNPACKED}/${folder}/${file})
    message(FATAL_ERROR "README.txt names ${file}, which the zip does not hold beside it")
  endif()
endforeach()
