# morvane_distribution_suffix(OS_RELEASE OUT): what the package's version
# says about the system it was built on, read from that system's os-release
# file, in the form the distribution's own packages use, so that a later
# release's build is the newer version (which releases a package is for:
# docs/packages.md):
#   Debian: +debN, as in Debian's own +deb12u1; the same on Raspberry Pi
#     OS's 32-bit Raspbian, which numbers its releases as Debian does. Testing names no VERSION_ID
#     yet, only its code name: forky, to be Debian 14 (the scripts call it
#     14 too, scripts/lib/debian.sh).
#   Ubuntu: +ubuntuYY.MM, the release as Ubuntu's own packages name it
#     (2ubuntu0.24.04.1 for one built for 24.04).
# Any other system, or none named: nothing, a version that claims no release.
function(morvane_distribution_suffix os_release out)
  set(suffix "")
  if(EXISTS "${os_release}")
    file(STRINGS "${os_release}" lines REGEX "^(ID|VERSION_ID|VERSION_CODENAME)=")
    set(ID "")
    set(VERSION_ID "")
    set(VERSION_CODENAME "")
    foreach(line IN LISTS lines)
      if(line MATCHES "^([A-Z_]+)=\"?([^\"]*)\"?$")
        set(${CMAKE_MATCH_1} "${CMAKE_MATCH_2}")
      endif()
    endforeach()
    if(ID STREQUAL "debian" OR ID STREQUAL "raspbian")
      if(VERSION_ID MATCHES "^([0-9]+)")
        set(suffix "+deb${CMAKE_MATCH_1}")
      elseif(VERSION_CODENAME STREQUAL "forky")
        set(suffix "+deb14")
      endif()
    elseif(ID STREQUAL "ubuntu" AND VERSION_ID MATCHES "^[0-9]+\\.[0-9]+$")
      set(suffix "+ubuntu${VERSION_ID}")
    endif()
  endif()
  set(${out} "${suffix}" PARENT_SCOPE)
endfunction()
