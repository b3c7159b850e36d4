# The runtime as a package for games built outside this tree, and the same
# names inside it.
#
#   cmake --install build --prefix P
#
# puts the public headers (exactly those runtime/quorbix.h includes) under
# P/include/quorbix/, the runtime's static libraries under P/lib, the pack
# tool and the editor under P/bin, the CMake package (find_package(Quorbix):
# Quorbix::Quorbix, Quorbix::Main, Quorbix::quorbix-pack and the
# quorbix_pack_data() helper) under P/lib/cmake/Quorbix and quorbix.pc under
# P/lib/pkgconfig. Inside this tree the examples use the same names: the
# targets have aliases and find_package(Quorbix) is answered by the build.
#
# Included by the top-level CMakeLists.txt once the runtime, the editor and
# the tools exist. Which libraries are installed follows the runtime's own
# link lines, so a library added there is installed with no edit here; the
# libraries it finds for itself must be known to the table below.
include(GNUInstallDirs)
include(CMakePackageConfigHelpers)

# How a game finds each library the runtime links: the imported target, the
# package the CMake config looks it up with ("pkg-config <module>" for the
# targets pkg_check_modules makes) and the pkg-config module quorbix.pc
# requires (empty: given as a link flag instead).
set(QBX_LINKED_PACKAGES
  "Threads::Threads|Threads|"
  "SDL2::SDL2|SDL2|sdl2"
  "OpenGL::GL|OpenGL|gl"
  "PNG::PNG|PNG|libpng"
  "JPEG::JPEG|JPEG|libjpeg"
  "ZLIB::ZLIB|ZLIB|zlib"
  "PkgConfig::LZO2|pkg-config lzo2|lzo2"
  "PkgConfig::OPENAL|pkg-config openal|openal"
  "PkgConfig::SNDFILE|pkg-config sndfile|sndfile"
  "PkgConfig::CURL|pkg-config libcurl|libcurl")

# Walks the link lines from target down. Our libraries come out in link order
# (each before every library it needs), then the imported targets and the
# plain library names (m, dl) they use.
function(qbx_link_closure target out_libraries out_imported out_plain)
  set(order)
  set(imported)
  set(plain)
  set(visited)
  function(qbx_visit t)
    list(APPEND visited ${t})
    set(deps)
    foreach(property LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(list ${t} ${property})
      if(list)
        list(APPEND deps ${list})
      endif()
    endforeach()
    foreach(dep IN LISTS deps)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" dep "${dep}")
      if(dep MATCHES "^\\$<" OR dep STREQUAL "")
        message(FATAL_ERROR "Quorbix install: ${t} links '${dep}', which the package cannot describe")
      elseif(dep MATCHES "::" AND NOT TARGET ${dep})
        # An imported target of a folder below this one (find_package there).
        list(APPEND imported ${dep})
      elseif(TARGET ${dep})
        get_target_property(aliased ${dep} ALIASED_TARGET)
        if(aliased)
          set(dep ${aliased})
        endif()
        get_target_property(is_imported ${dep} IMPORTED)
        if(is_imported)
          list(APPEND imported ${dep})
        elseif(NOT dep IN_LIST visited)
          qbx_visit(${dep})
        endif()
      else()
        list(APPEND plain ${dep})
      endif()
    endforeach()
    # Post-order: every library this one needs is already listed.
    list(APPEND order ${t})
    foreach(v order imported plain visited)
      set(${v} ${${v}} PARENT_SCOPE)
    endforeach()
  endfunction()
  qbx_visit(${target})
  list(REVERSE order)
  list(REMOVE_DUPLICATES imported)
  list(REMOVE_DUPLICATES plain)
  set(${out_libraries} ${order} PARENT_SCOPE)
  set(${out_imported} ${imported} PARENT_SCOPE)
  set(${out_plain} ${plain} PARENT_SCOPE)
endfunction()

qbx_link_closure(quorbix_main QBX_INSTALLED_LIBRARIES QBX_IMPORTED QBX_PLAIN_LIBRARIES)

# ---- inside the tree: the names a game uses --------------------------------

# <quorbix/...> already leads to runtime/ (runtime/CMakeLists.txt); the
# installed package finds the same names under include/.
target_include_directories(quorbix_core INTERFACE
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>
  $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}/quorbix>)
# The headers use concepts and three-way comparison.
target_compile_features(quorbix_core INTERFACE cxx_std_20)

add_library(Quorbix::Quorbix ALIAS quorbix)
add_library(Quorbix::Main ALIAS quorbix_main)
add_executable(Quorbix::quorbix-pack ALIAS quorbix-pack)
set_target_properties(quorbix PROPERTIES EXPORT_NAME Quorbix)
set_target_properties(quorbix_main PROPERTIES EXPORT_NAME Main)

# find_package(Quorbix) in this build (the examples) takes the targets above
# instead of looking for an installed copy.
file(WRITE ${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/quorbix-config.cmake
  "include(\"${PROJECT_SOURCE_DIR}/cmake/QuorbixData.cmake\")\n")
write_basic_package_version_file(${CMAKE_FIND_PACKAGE_REDIRECTS_DIR}/quorbix-config-version.cmake
  COMPATIBILITY SameMinorVersion)
include(${PROJECT_SOURCE_DIR}/cmake/QuorbixData.cmake)

# ---- what a game finds, from the table ----------------------------------------

set(QBX_FIND_PACKAGES)
set(QBX_FIND_PKG_MODULES)
set(QBX_PC_REQUIRES)
set(QBX_PC_LIBS)
foreach(library IN LISTS QBX_INSTALLED_LIBRARIES)
  get_target_property(type ${library} TYPE)
  if(NOT type STREQUAL "INTERFACE_LIBRARY")
    string(APPEND QBX_PC_LIBS " -l${library}")
  endif()
endforeach()
foreach(target IN LISTS QBX_IMPORTED)
  set(known FALSE)
  foreach(entry IN LISTS QBX_LINKED_PACKAGES)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 name)
    list(GET fields 1 package)
    list(GET fields 2 module)
    if(name STREQUAL target)
      set(known TRUE)
      if(package MATCHES "^pkg-config (.+)$")
        string(REPLACE "PkgConfig::" "" prefix "${name}")
        list(APPEND QBX_FIND_PKG_MODULES "${prefix}=${CMAKE_MATCH_1}")
      else()
        list(APPEND QBX_FIND_PACKAGES ${package})
      endif()
      if(module)
        string(APPEND QBX_PC_REQUIRES " ${module}")
      elseif(name STREQUAL "Threads::Threads")
        string(APPEND QBX_PC_LIBS " -pthread")
      endif()
    endif()
  endforeach()
  if(NOT known)
    message(FATAL_ERROR "Quorbix install: the runtime links ${target}; add it to QBX_LINKED_PACKAGES "
                        "in cmake/QuorbixInstall.cmake so that games find it too")
  endif()
endforeach()
foreach(library IN LISTS QBX_PLAIN_LIBRARIES)
  string(APPEND QBX_PC_LIBS " -l${library}")
endforeach()
list(REMOVE_DUPLICATES QBX_FIND_PACKAGES)
string(STRIP "${QBX_PC_REQUIRES}" QBX_PC_REQUIRES)

# ---- the install ------------------------------------------------------------

set(QBX_CONFIG_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Quorbix)

install(TARGETS ${QBX_INSTALLED_LIBRARIES} EXPORT QuorbixTargets
  ARCHIVE DESTINATION ${CMAKE_INSTALL_LIBDIR})
install(TARGETS quorbix-pack EXPORT QuorbixTargets RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The editor carries its pictures and demo level in its data pack; the
# viewer shows 3D object and scene files.
install(TARGETS zandrel quorbix-view RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# The public headers: runtime/quorbix.h and the headers it names, each in its
# subsystem's folder.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/runtime/quorbix.h)
file(STRINGS ${PROJECT_SOURCE_DIR}/runtime/quorbix.h QBX_UMBRELLA_LINES REGEX "^#include \"")
install(FILES ${PROJECT_SOURCE_DIR}/runtime/quorbix.h DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quorbix)
foreach(line IN LISTS QBX_UMBRELLA_LINES)
  string(REGEX REPLACE "^#include \"([^\"]+)\".*$" "\\1" header "${line}")
  get_filename_component(folder ${header} DIRECTORY)
  install(FILES ${PROJECT_SOURCE_DIR}/runtime/${header}
          DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/quorbix/${folder})
endforeach()

install(EXPORT QuorbixTargets NAMESPACE Quorbix:: DESTINATION ${QBX_CONFIG_DIR})
configure_file(${PROJECT_SOURCE_DIR}/cmake/QuorbixConfig.cmake.in
               ${PROJECT_BINARY_DIR}/package/QuorbixConfig.cmake @ONLY)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/package/QuorbixConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/package/QuorbixConfig.cmake
              ${PROJECT_BINARY_DIR}/package/QuorbixConfigVersion.cmake
              ${PROJECT_SOURCE_DIR}/cmake/QuorbixData.cmake
        DESTINATION ${QBX_CONFIG_DIR})

# quorbix.pc finds its prefix from where it lies, so the install can be
# moved or made with --prefix.
file(RELATIVE_PATH QBX_PC_TO_PREFIX /prefix/${CMAKE_INSTALL_LIBDIR}/pkgconfig /prefix)
string(REGEX REPLACE "/$" "" QBX_PC_TO_PREFIX "${QBX_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/cmake/quorbix.pc.in ${PROJECT_BINARY_DIR}/package/quorbix.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/package/quorbix.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
