# Helpers for the libraries under src/. Each folder's files are found by a glob that CMake checks again
# on every build, so a new file joins its library without a CMake edit.
set(ZV_SRC ${CMAKE_CURRENT_LIST_DIR})

# The sanitizer build's tests load no screen: its QML modules leave out the ahead-of-time compiled QML
# (qmlcachegen's C++, a third of a library's compile time), and a QML file that is loaded compiles when
# it is. Every qt_add_qml_module with QML files passes ${ZV_QML_CACHEGEN}.
if(ZELVANE_SANITIZE)
  set(ZV_QML_CACHEGEN NO_CACHEGEN)
else()
  set(ZV_QML_CACHEGEN)
endif()

# zv_qml_files(<var>): the .qml files under the current folder, relative to it (their place in the module).
function(zv_qml_files var)
  file(GLOB_RECURSE files CONFIGURE_DEPENDS RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*.qml)
  set(${var} ${files} PARENT_SCOPE)
endfunction()

# zv_library_includes(<target> <source>...): src/ for everyone; and, privately, each source's folder,
# since the generated QML type registration includes each type's header by its bare name.
function(zv_library_includes target)
  set(dirs)
  foreach(source ${ARGN})
    get_filename_component(dir ${source} DIRECTORY)
    list(APPEND dirs ${dir})
  endforeach()
  list(REMOVE_DUPLICATES dirs)
  target_include_directories(${target} PUBLIC ${ZV_SRC})
  target_include_directories(${target} PRIVATE ${dirs})
endfunction()

# zv_feature_module(<target>): one feature's library (the current folder is its screens, src/F/ui/):
# the folders src/modulegraph.cmake gives it (its domain code src/F/ and its screens: view-models and
# QML) as a shared library with its QML module, linking what the module graph says.
function(zv_feature_module target)
  zv_library_sources(sources ${target})
  zv_library_links(links ${target})
  zv_library_uris(uris ${target})
  zv_qml_files(qml)
  qt_add_library(${target} SHARED ${sources})
  qt_add_qml_module(${target}
    URI ${ZV_LIBRARY_URI_${target}}
    VERSION 1.0
    RESOURCE_PREFIX /qt/qml
    # No plugin: the program links every module's library, whose loading registers its types, and the
    # engine reads the qmldir from the resources (qrc:/qt/qml); a plugin would never be loaded.
    NO_PLUGIN
    ${ZV_QML_CACHEGEN}
    QML_FILES ${qml}
    DEPENDENCIES ${uris})
  zv_library_includes(${target} ${sources})
  target_link_libraries(${target} PUBLIC ${links} Qt6::Quick)
endfunction()

# zv_linked_libraries(<var> <target>): every shared library of this tree that <target> links, directly
# or through another library of ours (a static one included), found in the link graph.
function(zv_linked_libraries var target)
  set(seen)
  set(queue ${target})
  set(found)
  while(queue)
    list(POP_FRONT queue current)
    foreach(kind LINK_LIBRARIES INTERFACE_LINK_LIBRARIES)
      get_target_property(links ${current} ${kind})
      if(NOT links)
        continue()
      endif()
      foreach(link ${links})
        # A static library's private links read $<LINK_ONLY:name>.
        string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" link "${link}")
        if(NOT TARGET ${link} OR link IN_LIST seen)
          continue()
        endif()
        list(APPEND seen ${link})
        get_target_property(imported ${link} IMPORTED)
        if(imported)
          continue()
        endif()
        get_target_property(type ${link} TYPE)
        if(type STREQUAL "SHARED_LIBRARY")
          list(APPEND found ${link})
        endif()
        list(APPEND queue ${link})
      endforeach()
    endforeach()
  endwhile()
  set(${var} ${found} PARENT_SCOPE)
endfunction()

# zv_install_program(<target>): installs the program into bin/ and every library of ours it needs (see
# zv_linked_libraries) into ZV_INSTALL_LIBDIR (the top level sets it), with run paths that find them
# there from any prefix.
function(zv_install_program target)
  zv_linked_libraries(libraries ${target})
  set_target_properties(${target} PROPERTIES INSTALL_RPATH "$ORIGIN/../${ZV_INSTALL_LIBDIR}")
  set_target_properties(${libraries} PROPERTIES INSTALL_RPATH "$ORIGIN")
  install(TARGETS ${target} RUNTIME DESTINATION bin)
  install(TARGETS ${libraries} LIBRARY DESTINATION ${ZV_INSTALL_LIBDIR})
endfunction()
