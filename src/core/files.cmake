list(APPEND ZV_SOURCES
  config/appconfig.cpp config/appconfig.h
  core/apiclient.cpp core/apiclient.h core/apireply.h
  core/apiexception.cpp core/apiexception.h
  core/appdirs.cpp core/appdirs.h
  core/cookiebackup.cpp core/cookiebackup.h
  core/jsonreader.cpp core/jsonreader.h
  core/lateguard.h
  core/methodchannel.cpp core/methodchannel.h
  core/networkerror.cpp core/networkerror.h
  core/persistentcookiejar.cpp core/persistentcookiejar.h
  core/preferences.cpp core/preferences.h
  core/privatefile.cpp core/privatefile.h
  core/secretstore.cpp core/secretstore.h
)
