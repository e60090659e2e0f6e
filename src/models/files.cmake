list(APPEND ZV_SOURCES
  models/livestreamspayload.cpp models/livestreamspayload.h
  models/streamcategory.cpp models/streamcategory.h
  models/streamdetail.cpp models/streamdetail.h
  models/streampreview.cpp models/streampreview.h
  models/zvuser.cpp models/zvuser.h
)
list(APPEND ZV_QML_TYPE_DIRS ${CMAKE_CURRENT_SOURCE_DIR}/models)
list(APPEND ZV_SOURCES models/chatmessage.cpp models/chatmessage.h)
