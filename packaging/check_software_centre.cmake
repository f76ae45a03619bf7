# cmake -DUNPACKED=... -DRESULT=... -DMETAINFO=... -DVERSION=... -DDEVELOPER=... -DEXPECTED=...
#   -P check_software_centre.cmake:
# the package as a software centre reads it. appstreamcli compose, which
# makes a distribution's software catalogue, must take its metadata with
# nothing to say: the menu entry the metadata launches found, its icon found
# and cached; and the catalogue's entry must be EXPECTED, the entry a
# software centre shows, whole (name, summary, description, launchable,
# icons, categories, provides, keywords, content rating): a change to any
# of them, in the metadata, the menu entry or the icons, fails. The
# developer and the release are compared on their own, below: AppStream's
# releases write them in different forms (0.16 <developer_name>, 1.0
# <developer><name>).
# What compose does not look at is checked here too: the program the
# metadata says the package provides is installed, the release it names is
# this version, the name and summary are the menu entry's, so that the
# software centre and the menu say the same, and no address is given while
# the project has no public home (packaging/CMakeLists.txt).
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${RESULT})
execute_process(COMMAND appstreamcli compose --result-root=${RESULT}/catalogue --hints-dir=${RESULT}/hints
                        --prefix=/usr --origin=morvane ${UNPACKED}
  OUTPUT_VARIABLE report ERROR_VARIABLE report RESULT_VARIABLE failed)
if(failed OR NOT report MATCHES "Success!")
  message(FATAL_ERROR "appstreamcli compose does not take the package:\n${report}")
endif()
file(GLOB icons ${RESULT}/catalogue/usr/share/swcatalog/icons/morvane/*/*.png)
if(NOT icons)
  message(FATAL_ERROR "the software catalogue has no icon for the package")
endif()

# Both as one tag or text a line, whatever their indentation.
function(normalised xml out)
  foreach(element developer_name developer releases)
    string(REGEX REPLACE "<${element}[ >].*</${element}>" "" xml "${xml}")
  endforeach()
  string(REGEX REPLACE "[ \t\r\n]+" " " xml "${xml}")
  string(REGEX REPLACE " ?(<[^>]*>) ?" "\n\\1\n" xml "${xml}")
  string(REGEX REPLACE "\n+" "\n" xml "${xml}")
  set(${out} "${xml}" PARENT_SCOPE)
endfunction()
file(GLOB catalogue ${RESULT}/catalogue/usr/share/swcatalog/xml/*.xml.gz)
execute_process(COMMAND zcat ${catalogue} OUTPUT_VARIABLE composed COMMAND_ERROR_IS_FATAL ANY)
if(NOT composed MATCHES "<component[ >].*</component>")
  message(FATAL_ERROR "the software catalogue has no entry for the package:\n${composed}")
endif()
set(entry "${CMAKE_MATCH_0}")
if(NOT entry MATCHES "<developer_name>([^<]*)</developer_name>|<developer[^>]*>[ \t\r\n]*<name>([^<]*)</name>")
  message(FATAL_ERROR "the software centre's entry names no developer:\n${entry}")
endif()
if(NOT "${CMAKE_MATCH_1}${CMAKE_MATCH_2}" STREQUAL DEVELOPER)
  message(FATAL_ERROR "the software centre names the developer \"${CMAKE_MATCH_1}${CMAKE_MATCH_2}\", not ${DEVELOPER}")
endif()
normalised("${entry}" shown)
file(READ ${EXPECTED} expected)
normalised("${expected}" expected)
if(NOT shown STREQUAL expected)
  file(WRITE ${RESULT}/shown.txt "${shown}")
  file(WRITE ${RESULT}/expected.txt "${expected}")
  execute_process(COMMAND diff -u ${RESULT}/expected.txt ${RESULT}/shown.txt OUTPUT_VARIABLE difference)
  message(FATAL_ERROR "the software centre's entry is not the one expected (${EXPECTED}):\n${difference}")
endif()

file(READ ${UNPACKED}/usr/share/metainfo/${METAINFO} metainfo)
function(element name out)
  if(NOT metainfo MATCHES "<${name}( [^>]*)?>([^<]*)</${name}>")
    message(FATAL_ERROR "the metadata has no <${name}>")
  endif()
  set(${out} "${CMAKE_MATCH_2}" PARENT_SCOPE)
endfunction()
element(binary binary)
if(NOT EXISTS ${UNPACKED}/usr/bin/${binary})
  message(FATAL_ERROR "the metadata says the package provides ${binary}, which it does not install")
endif()
if(NOT metainfo MATCHES "<release version=\"${VERSION}\"")
  message(FATAL_ERROR "the metadata's release is not version ${VERSION}")
endif()
element(launchable desktop_id)
file(STRINGS ${UNPACKED}/usr/share/applications/${desktop_id} entry REGEX "^(Name|Comment)=")
element(name name)
element(summary summary)
if(NOT entry STREQUAL "Name=${name};Comment=${summary}")
  message(FATAL_ERROR "the metadata names it \"${name}\" (${summary}), the menu entry ${entry}")
endif()
if(metainfo MATCHES "<(url|screenshots?)[ >]")
  message(FATAL_ERROR "the metadata gives an address (${CMAKE_MATCH_0}), but the project has no home to lead to")
endif()
