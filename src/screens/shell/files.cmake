list(APPEND ZV_SOURCES
  screens/shell/mainshellmodel.cpp screens/shell/mainshellmodel.h
)
list(APPEND ZV_QML_TYPE_DIRS ${CMAKE_CURRENT_SOURCE_DIR}/screens/shell)
list(APPEND ZV_QML screens/shell/MainShell.qml)
list(APPEND ZV_QML screens/shell/ShellTabBar.qml)
list(APPEND ZV_QML screens/shell/MiniPlayerBar.qml)
