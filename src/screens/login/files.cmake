list(APPEND ZV_SOURCES
  screens/login/loginscreenmodel.cpp screens/login/loginscreenmodel.h
)
list(APPEND ZV_QML screens/login/LoginScreen.qml)
list(APPEND ZV_QML_TYPE_DIRS ${CMAKE_CURRENT_SOURCE_DIR}/screens/login)
