# cmake -DRELEASE=... -DCOPY=... -P check_release.cmake: the folder
# scripts/release fills, as a person checks what they downloaded from it:
# in a copy made elsewhere, `sha256sum -c SHA256SUMS` passes, and SHA256SUMS
# lists every file of the folder but itself (the packages, the zip and the
# page among them), each once.
cmake_minimum_required(VERSION 3.25)
if(NOT EXISTS ${RELEASE}/SHA256SUMS)
  message(FATAL_ERROR "no SHA256SUMS in ${RELEASE} (scripts/release makes it)")
endif()
file(REMOVE_RECURSE ${COPY})
file(COPY ${RELEASE}/ DESTINATION ${COPY})
execute_process(COMMAND sha256sum --check --strict SHA256SUMS WORKING_DIRECTORY ${COPY}
  OUTPUT_VARIABLE report ERROR_VARIABLE report RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "sha256sum -c SHA256SUMS fails in a copy of ${RELEASE}:\n${report}")
endif()
file(STRINGS ${COPY}/SHA256SUMS listed)
list(TRANSFORM listed REPLACE "^[0-9a-f]+ [ *]" "")
file(GLOB downloads RELATIVE ${COPY} ${COPY}/*)
list(REMOVE_ITEM downloads SHA256SUMS)
list(SORT listed)
list(SORT downloads)
if(NOT listed STREQUAL downloads)
  message(FATAL_ERROR "SHA256SUMS lists ${listed}; the folder holds ${downloads}")
endif()
foreach(kind .deb .zip .html)
  if(NOT downloads MATCHES "\\${kind}(;|$)")
    message(FATAL_ERROR "the release holds no ${kind}: ${downloads}")
  endif()
endforeach()
