list(APPEND ZV_SOURCES
  state/datasaverstate.cpp state/datasaverstate.h
  state/glassstylestate.cpp state/glassstylestate.h
  state/localestate.cpp state/localestate.h
  state/miniplayerstate.cpp state/miniplayerstate.h
  state/navscrollstate.cpp state/navscrollstate.h
  state/shelltabcontroller.cpp state/shelltabcontroller.h
  state/themestate.cpp state/themestate.h
  state/authstate.cpp state/authstate.h
)
