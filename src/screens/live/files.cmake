list(APPEND ZV_SOURCES
  screens/live/livechatmodel.cpp screens/live/livechatmodel.h
  screens/live/livequalities.cpp screens/live/livequalities.h
  screens/live/livescreenmodel.cpp screens/live/livescreenmodel.h
)
list(APPEND ZV_QML_TYPE_DIRS ${CMAKE_CURRENT_SOURCE_DIR}/screens/live)
list(APPEND ZV_QML
  screens/live/LiveScreen.qml screens/live/LivePlayerBlock.qml screens/live/LivePlayerSurface.qml
  screens/live/LivePlayerOverlay.qml screens/live/LiveBadge.qml screens/live/ViewerPill.qml
  screens/live/LiveQualitySheet.qml screens/live/LiveChannelHeader.qml screens/live/LiveChatColumn.qml
  screens/live/LiveChatRow.qml screens/live/LiveChatInput.qml
)
