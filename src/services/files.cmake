list(APPEND ZV_SOURCES
  services/streamsservice.cpp services/streamsservice.h
  services/authservice.cpp services/authservice.h
  services/localcacheservice.cpp services/localcacheservice.h
)
list(APPEND ZV_SOURCES services/chatservice.cpp services/chatservice.h services/chattokens.h)
