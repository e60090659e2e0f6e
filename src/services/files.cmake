list(APPEND ZV_SOURCES
  services/streamsservice.cpp services/streamsservice.h
)
