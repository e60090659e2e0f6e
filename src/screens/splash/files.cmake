list(APPEND ZV_QML screens/splash/SplashScreen.qml)
