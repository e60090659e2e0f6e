list(APPEND ZV_SOURCES
  services/streamsservice.cpp services/streamsservice.h
  services/authservice.cpp services/authservice.h
)
list(APPEND ZV_SOURCES services/chatservice.cpp services/chatservice.h services/chattokens.h)
