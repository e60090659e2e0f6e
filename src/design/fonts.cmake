# Fonts bundled into the App library: Vazirmatn and Font Awesome 6 Free from npm (package.json pins
# them), Inter and Noto Color Emoji from Debian. They are copied into the build tree at configure time
# (again whenever a source file changes) and go into the resources under :/zelvane/fonts.
set(_zv_npm ${PROJECT_SOURCE_DIR}/node_modules)
set(_zv_npm_fonts
  ${_zv_npm}/vazirmatn/fonts/ttf/Vazirmatn-Regular.ttf
  ${_zv_npm}/vazirmatn/fonts/ttf/Vazirmatn-Medium.ttf
  ${_zv_npm}/vazirmatn/fonts/ttf/Vazirmatn-SemiBold.ttf
  ${_zv_npm}/vazirmatn/fonts/ttf/Vazirmatn-Bold.ttf
  ${_zv_npm}/vazirmatn/fonts/ttf/Vazirmatn-ExtraBold.ttf
  ${_zv_npm}/vazirmatn/fonts/ttf/Vazirmatn-Black.ttf
  ${_zv_npm}/@fortawesome/fontawesome-free/webfonts/fa-solid-900.ttf
  ${_zv_npm}/@fortawesome/fontawesome-free/webfonts/fa-brands-400.ttf
)
foreach(font ${_zv_npm_fonts})
  if(NOT EXISTS ${font})
    message(FATAL_ERROR "Bundled font missing: ${font}\n"
      "The npm fonts are not installed: run scripts/setup (it runs `npm ci` in ${PROJECT_SOURCE_DIR}).")
  endif()
endforeach()

set(_zv_debian_fonts)
foreach(weight Regular Medium SemiBold Bold)
  find_file(ZV_FONT_INTER_${weight} NAMES Inter-${weight}.otf Inter-${weight}.ttf
    PATHS /usr/share/fonts/opentype/inter /usr/share/fonts/truetype/inter NO_DEFAULT_PATH)
  if(NOT ZV_FONT_INTER_${weight})
    message(FATAL_ERROR "Inter ${weight} not found under /usr/share/fonts: install the Debian package "
      "fonts-inter (scripts/setup does).")
  endif()
  list(APPEND _zv_debian_fonts ${ZV_FONT_INTER_${weight}})
endforeach()
find_file(ZV_FONT_NOTO_EMOJI NotoColorEmoji.ttf PATHS /usr/share/fonts/truetype/noto NO_DEFAULT_PATH)
if(NOT ZV_FONT_NOTO_EMOJI)
  message(FATAL_ERROR "NotoColorEmoji.ttf not found under /usr/share/fonts/truetype/noto: install the "
    "Debian package fonts-noto-color-emoji (scripts/setup does).")
endif()
list(APPEND _zv_debian_fonts ${ZV_FONT_NOTO_EMOJI})

set(ZV_FONT_FILES)
foreach(font ${_zv_npm_fonts} ${_zv_debian_fonts})
  get_filename_component(name ${font} NAME)
  configure_file(${font} ${CMAKE_CURRENT_BINARY_DIR}/fonts/${name} COPYONLY)
  list(APPEND ZV_FONT_FILES ${CMAKE_CURRENT_BINARY_DIR}/fonts/${name})
endforeach()

# The emoji font alone is 11 MB: the fonts go in as a big resource, written straight into an object file
# (rcc's two passes), rather than through a generated C++ array of some 70 MB that takes the compiler
# a minute. (qt_add_resources on a target ignores BIG_RESOURCES.) Uncompressed, so the font database
# reads the fonts where they are instead of holding an unpacked copy of each (AppFonts::fileData).
function(zv_design_fonts target)
  set(entries)
  foreach(font ${ZV_FONT_FILES})
    get_filename_component(name ${font} NAME)
    string(APPEND entries "    <file alias=\"${name}\">${font}</file>\n")
  endforeach()
  file(CONFIGURE OUTPUT ${CMAKE_CURRENT_BINARY_DIR}/zelvane_fonts.qrc
    CONTENT "<RCC>\n  <qresource prefix=\"/zelvane/fonts\">\n${entries}  </qresource>\n</RCC>\n")
  qt_add_big_resources(objects ${CMAKE_CURRENT_BINARY_DIR}/zelvane_fonts.qrc OPTIONS --no-compress)
  # Its object goes into a shared library.
  set_target_properties(rcc_object_zelvane_fonts PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_sources(${target} PRIVATE ${objects})
endfunction()
