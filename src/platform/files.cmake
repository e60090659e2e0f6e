list(APPEND ZV_SOURCES
  platform/platformregistry.cpp platform/platformregistry.h
  platform/imagecache/decodedimagecache.cpp platform/imagecache/decodedimagecache.h
  platform/imagecache/networkimageprovider.cpp platform/imagecache/networkimageprovider.h
)
