list(APPEND ZV_SOURCES
  widgets/chrome/chromelooks.cpp widgets/chrome/chromelooks.h
  widgets/chrome/glassmenu.cpp widgets/chrome/glassmenu.h
  widgets/chrome/rootnavigation.cpp widgets/chrome/rootnavigation.h
)
list(APPEND ZV_QML
  widgets/chrome/AppVersionFooter.qml
  widgets/chrome/BrandTitle.qml
  widgets/chrome/GlassAppMenu.qml
  widgets/chrome/MenuAvatarButton.qml
  widgets/chrome/ZvGlassAppBar.qml
)
list(APPEND ZV_QML_TYPE_DIRS ${CMAKE_CURRENT_SOURCE_DIR}/widgets/chrome)
