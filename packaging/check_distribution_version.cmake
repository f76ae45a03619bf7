# The package version's suffix from os-release files as each system ships
# them (cmake -DWORK=folder -P check_distribution_version.cmake).
cmake_minimum_required(VERSION 3.25)
include(${CMAKE_CURRENT_LIST_DIR}/distribution_version.cmake)

set(systems debian12 debian13 testing raspbian12 ubuntu2404)
set(debian12 [[PRETTY_NAME="Debian GNU/Linux 12 (bookworm)"
NAME="Debian GNU/Linux"
VERSION_ID="12"
VERSION="12 (bookworm)"
VERSION_CODENAME=bookworm
ID=debian]])
set(debian12_suffix +deb12)
set(debian13 [[PRETTY_NAME="Debian GNU/Linux 13 (trixie)"
NAME="Debian GNU/Linux"
VERSION_ID="13"
VERSION="13 (trixie)"
VERSION_CODENAME=trixie
DEBIAN_VERSION_FULL=13.2
ID=debian]])
set(debian13_suffix +deb13)
set(testing [[PRETTY_NAME="Debian GNU/Linux forky/sid"
NAME="Debian GNU/Linux"
VERSION_CODENAME=forky
ID=debian]])
set(testing_suffix +deb14)
set(raspbian12 [[PRETTY_NAME="Raspbian GNU/Linux 12 (bookworm)"
NAME="Raspbian GNU/Linux"
VERSION_ID="12"
VERSION="12 (bookworm)"
VERSION_CODENAME=bookworm
ID=raspbian
ID_LIKE=debian]])
set(raspbian12_suffix +deb12)
set(ubuntu2404 [[PRETTY_NAME="Ubuntu 24.04.3 LTS"
NAME="Ubuntu"
VERSION_ID="24.04"
VERSION="24.04.3 LTS (Noble Numbat)"
VERSION_CODENAME=noble
ID=ubuntu
ID_LIKE=debian
UBUNTU_CODENAME=noble]])
set(ubuntu2404_suffix +ubuntu24.04)

set(wrong "")
foreach(system IN LISTS systems)
  file(WRITE "${WORK}/${system}" "${${system}}\n")
  morvane_distribution_suffix("${WORK}/${system}" suffix)
  if(NOT suffix STREQUAL "${${system}_suffix}")
    string(APPEND wrong "\n  ${system}: \"${suffix}\", not \"${${system}_suffix}\"")
  endif()
endforeach()
morvane_distribution_suffix("${WORK}/none" suffix)
if(NOT suffix STREQUAL "")
  string(APPEND wrong "\n  no os-release: \"${suffix}\", not \"\"")
endif()
if(wrong)
  message(FATAL_ERROR "the package version's suffix:${wrong}")
endif()
