list(APPEND ZV_SOURCES
  screens/explore/explorescreenmodel.cpp screens/explore/explorescreenmodel.h
  screens/explore/streampreviewlistmodel.cpp screens/explore/streampreviewlistmodel.h
)
list(APPEND ZV_QML screens/explore/ExploreScreen.qml screens/explore/StreamCard.qml)
list(APPEND ZV_QML_TYPE_DIRS ${CMAKE_CURRENT_SOURCE_DIR}/screens/explore)
