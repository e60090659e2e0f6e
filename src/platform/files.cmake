list(APPEND ZV_SOURCES
  platform/platformregistry.cpp platform/platformregistry.h
  platform/imagecache/decodedimagecache.cpp platform/imagecache/decodedimagecache.h
  platform/imagecache/networkimageprovider.cpp platform/imagecache/networkimageprovider.h
  platform/player/liveplayer.h
  platform/player/qtliveplayer.cpp platform/player/qtliveplayer.h
)
list(APPEND ZV_QML_TYPE_DIRS ${CMAKE_CURRENT_SOURCE_DIR}/platform/player)
list(APPEND ZV_SOURCES platform/socket/pushsocket.h platform/socket/socketioclient.cpp platform/socket/socketioclient.h)
list(APPEND ZV_SOURCES platform/keepawake/keepawake.cpp platform/keepawake/keepawake.h)
