list(APPEND ZV_SOURCES
  widgets/glassbackdrop.cpp widgets/glassbackdrop.h
  widgets/glasslook.cpp widgets/glasslook.h
)
list(APPEND ZV_QML
  widgets/GlassSurface.qml
  widgets/GlassBlurLayer.qml
  widgets/GlassPanel.qml
  widgets/ZvGlassBox.qml
  widgets/GlassIconButton.qml
)
list(APPEND ZV_QML_TYPE_DIRS ${CMAKE_CURRENT_SOURCE_DIR}/widgets)

# The glass shaders, compiled to .qsb for every graphics API; they land next to the QML files that use
# them (qrc:/qt/qml/Zelvane/widgets/shaders/).
function(zv_widgets_target target)
  qt_add_shaders(${target} zelvane_glass_shaders
    PREFIX /qt/qml/Zelvane
    FILES
      widgets/shaders/glassblur.frag
      widgets/shaders/glassdecor.frag
      widgets/shaders/glassimage.frag)
endfunction()
list(APPEND ZV_TARGET_HOOKS zv_widgets_target)

# --- Shared views: errors, banner, avatars and badges, brand buttons, skeletons, links ---
list(APPEND ZV_SOURCES
  widgets/brandmeta.cpp widgets/brandmeta.h
  widgets/chatbadge.cpp widgets/chatbadge.h
  widgets/sitebadge.cpp widgets/sitebadge.h
  widgets/zvbannerdata.cpp widgets/zvbannerdata.h
  widgets/zverror.cpp widgets/zverror.h
  widgets/zverrors.cpp widgets/zverrors.h
  widgets/zvfriendlynetworkerror.cpp widgets/zvfriendlynetworkerror.h
  widgets/zvglyphs.h
  widgets/zvinappbannercontroller.cpp widgets/zvinappbannercontroller.h
  widgets/zvlinks.cpp widgets/zvlinks.h
  widgets/zvtimer.cpp widgets/zvtimer.h
  widgets/zvwidgets.cpp widgets/zvwidgets.h
)
list(APPEND ZV_QML
  widgets/ChatBadgesRow.qml
  widgets/PartnerBadge.qml
  widgets/SocialBrandButton.qml
  widgets/StreamerBadge.qml
  widgets/UserAvatar.qml
  widgets/VerifiedTick.qml
  widgets/ZvEmptyState.qml
  widgets/ZvFilledButton.qml
  widgets/ZvIconButton.qml
  widgets/ZvInAppBannerCard.qml
  widgets/ZvInAppBannerHost.qml
  widgets/ZvNetworkErrorView.qml
  widgets/ZvWifiOffMark.qml
  widgets/ZvRoundedImage.qml
  widgets/ZvSkeletonBox.qml
  widgets/ZvSkeletonCards.qml
  widgets/ZvSkeletonFollowing.qml
  widgets/ZvSkeletonInline.qml
  widgets/ZvSkeletonList.qml
  widgets/ZvSkeletonProfile.qml
  widgets/ZvSkeletonSearchList.qml
  widgets/ZvSkeletonSettings.qml
  widgets/ZvTextButton.qml
  widgets/ZvTopSnackBar.qml
)
