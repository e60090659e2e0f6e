list(APPEND ZV_SOURCES
  state/datasaverstate.cpp state/datasaverstate.h
  state/glassstylestate.cpp state/glassstylestate.h
  state/localestate.cpp state/localestate.h
  state/themestate.cpp state/themestate.h
)
