import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Core
import Zelvane.Design
import Zelvane.Discovery
// Search: streamers, users and live channels as the user types; with an empty field, the recent
// searches and the recently viewed profiles. The shell's Search tab, and a page a hashtag opens.
Item {
    id: page
    objectName: "searchScreen"

    property bool asTab: false
    property string initialQuery: ""
    property alias model: vm

    SearchScreenModel {
        id: vm
        asTab: page.asTab
        initialQuery: page.initialQuery
        onOpenLive: (preview) => Navigator.open(Routes.Live, { preview: preview })
        onOpenProfile: (username, seedUser) => page.openProfile(username, seedUser)
    }

    // A user who is not live: their profile, with what the search knew of them shown until it loads.
    function openProfile(username, seedUser) {
        Navigator.open(Routes.UserProfile, { username: username, seedUser: seedUser })
    }

    readonly property real barHeight: appBar.height
    readonly property real sidePadding: 16

    focus: !asTab
    Keys.onEscapePressed: (event) => { if (!page.asTab) { event.accepted = true; Navigator.back() } }

    component SectionTitle: Text {
        width: parent ? parent.width : 0
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignLeft
        color: AppTheme.text
        font.family: AppTheme.fontFamily
        font.pixelSize: 16
        font.weight: Font.Bold
        topPadding: 10
        bottomPadding: 4
    }

    Item {
        id: body
        anchors.fill: parent

        ListView {
            id: list
            objectName: "searchList"
            anchors.fill: parent
            anchors.leftMargin: page.sidePadding
            anchors.rightMargin: page.sidePadding
            topMargin: page.barHeight + 8
            bottomMargin: 110
            cacheBuffer: 800
            reuseItems: true
            boundsBehavior: Flickable.StopAtBounds
            model: vm.liveMatches
            keyNavigationEnabled: false
            // No current row to keep in view: the list moves only when the user moves it.
            currentIndex: -1
            highlightFollowsCurrentItem: false

            // The header grows and shrinks as results come (the skeleton, the sections): that moves the
            // list's origin, not its position, so a list at its top is kept there and the field in view.
            property real headerShown: 0
            function headerResized(height) {
                const atTop = contentY <= -headerShown - topMargin + 1
                headerShown = height
                if (atTop && !moving)
                    contentY = -height - topMargin
            }

            // The list's header or footer: Qt 6.4's Bound breaks those, so this reads the file's ids unbound.
            // qmllint disable unqualified
            header: Column {
                width: list.width
                spacing: 8
                onHeightChanged: list.headerResized(height)
                Component.onCompleted: list.headerResized(height)

                Controls.TextField {
                    id: field
                    objectName: "searchField"
                    width: parent.width
                    implicitHeight: 48
                    text: vm.text
                    placeholderText: S.searchHint
                    placeholderTextColor: AppTheme.muted
                    color: AppTheme.text
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 15
                    selectByMouse: true
                    inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                    // The query stands on the side its own script reads from; an empty field on the page's.
                    readonly property bool rtlSide: text.length > 0 ? ZvWidgets.containsRtl(text) : S.isPersian
                    // Its parts too (the hint takes the field's alignment): they are placed by hand below.
                    LayoutMirroring.enabled: false
                    LayoutMirroring.childrenInherit: true
                    horizontalAlignment: rtlSide ? Text.AlignRight : Text.AlignLeft
                    leftPadding: 40
                    rightPadding: 40
                    onTextEdited: vm.text = text
                    onAccepted: vm.submit()
                    Keys.onEscapePressed: (event) => {
                        if (text.length > 0) {
                            event.accepted = true
                            vm.clear()
                        } else {
                            event.accepted = false
                        }
                    }
                    background: Rectangle {
                        radius: 14
                        color: AppTheme.faintFill
                        border.width: field.activeFocus ? 1.5 : 1
                        border.color: field.activeFocus ? AppTheme.brand : AppTheme.faintBorder
                    }
                    // The magnifier at the start of the field, the clear button at its end, in the page's direction.
                    Text {
                        x: S.isPersian ? parent.width - width - 12 : 12
                        anchors.verticalCenter: parent.verticalCenter
                        text: String.fromCodePoint(0xF002) // magnifying glass
                        color: AppTheme.muted
                        font.family: AppTheme.iconFamily
                        font.weight: AppTheme.iconWeight
                        font.pixelSize: 16
                    }
                    ZvIconButton {
                        objectName: "searchClear"
                        x: S.isPersian ? 4 : parent.width - width - 4
                        anchors.verticalCenter: parent.verticalCenter
                        visible: field.text.length > 0
                        glyph: String.fromCodePoint(0xF00D) // xmark
                        Accessible.name: S.clearRecent
                        onClicked: vm.clear()
                    }
                }

                // Recent searches, only with an empty field.
                Item {
                    width: parent.width
                    height: recentHeader.height
                    visible: vm.showsRecents && vm.recentSearches.length > 0
                    SectionTitle {
                        id: recentHeader
                        anchors.left: parent.left
                        anchors.right: clearRecent.left
                        text: S.recentSearches
                    }
                    ZvTextButton {
                        id: clearRecent
                        objectName: "clearRecent"
                        anchors.right: parent.right
                        anchors.verticalCenter: recentHeader.verticalCenter
                        text: S.clearRecent
                        onClicked: vm.clearRecents()
                    }
                }
                Flow {
                    objectName: "recentChips"
                    width: parent.width
                    spacing: 8
                    visible: vm.showsRecents && vm.recentSearches.length > 0
                    Repeater {
                        model: vm.showsRecents ? vm.recentSearches : []
                        delegate: Rectangle {
                            id: chip
                            required property string modelData
                            objectName: "recentChip"
                            height: 34
                            width: chipRow.implicitWidth + 24
                            radius: 17
                            color: AppTheme.chipFill
                            border.width: 1
                            border.color: AppTheme.chipBorder
                            Row {
                                id: chipRow
                                anchors.centerIn: parent
                                spacing: 8
                                Text {
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: chip.modelData
                                    textFormat: Text.PlainText
                                    color: AppTheme.text
                                    font.family: AppTheme.fontFamily
                                    font.pixelSize: 13
                                }
                                Text {
                                    objectName: "recentChipRemove"
                                    anchors.verticalCenter: parent.verticalCenter
                                    text: String.fromCodePoint(0xF00D)
                                    color: AppTheme.muted
                                    font.family: AppTheme.iconFamily
                                    font.weight: AppTheme.iconWeight
                                    font.pixelSize: 12
                                    TapHandler { onTapped: vm.removeRecent(chip.modelData) }
                                }
                            }
                            TapHandler { onTapped: vm.chooseRecent(chip.modelData) }
                        }
                    }
                }

                SectionTitle {
                    text: S.recentProfiles
                    visible: vm.showsRecents && vm.recentProfiles.length > 0
                }
                Repeater {
                    model: vm.showsRecents ? vm.recentProfiles : []
                    delegate: SearchUserRow {
                        required property var modelData
                        objectName: "recentProfileRow"
                        width: list.width
                        avatarUrl: modelData.avatarUrl
                        name: modelData.displayName
                        subtitle: "@" + modelData.username + (modelData.isStreamer || modelData.isPartner ? " · Streamer" : "")
                        partner: modelData.isPartner
                        verified: modelData.isVerified
                        live: modelData.isLive
                        onTapped: vm.openUser(modelData)
                    }
                }

                ZvSkeletonSearchList {
                    objectName: "searchSkeleton"
                    visible: vm.loading
                    count: 5
                    screenWidth: list.width
                }

                SectionTitle {
                    text: S.streamers
                    visible: vm.streamerHits.length > 0
                }
                Repeater {
                    model: vm.streamerHits
                    delegate: SearchUserRow {
                        required property var modelData
                        objectName: "streamerRow"
                        width: list.width
                        avatarUrl: modelData.avatarUrl
                        name: modelData.displayName
                        subtitle: "@" + modelData.username + " · Streamer"
                        partner: modelData.isPartner
                        verified: modelData.isVerified
                        live: modelData.isLive
                        onTapped: vm.openUser(modelData)
                    }
                }
                SectionTitle {
                    text: S.users
                    visible: vm.regularHits.length > 0
                }
                Repeater {
                    model: vm.regularHits
                    delegate: SearchUserRow {
                        required property var modelData
                        objectName: "userRow"
                        width: list.width
                        avatarUrl: modelData.avatarUrl
                        name: modelData.displayName
                        subtitle: "@" + modelData.username
                        partner: modelData.isPartner
                        verified: modelData.isVerified
                        live: modelData.isLive
                        onTapped: vm.openUser(modelData)
                    }
                }
                SectionTitle {
                    text: S.liveNow
                    visible: vm.liveMatches.count > 0
                }
            }
            // qmllint enable unqualified

            // In a file Qt 6.4 cannot make Bound (its Loader, header or footer): this reads the file's ids.
            // qmllint disable unqualified
            delegate: SearchUserRow {
                required property int index
                required property var preview
                objectName: "liveRow"
                width: list.width
                avatarUrl: preview.avatarUrl
                name: preview.name
                subtitle: preview.title
                partner: preview.isPartner
                verified: false
                live: true
                onTapped: vm.openLiveMatch(index)
            }
            // qmllint enable unqualified

            // The list's header or footer: Qt 6.4's Bound breaks those, so this reads the file's ids unbound.
            // qmllint disable unqualified
            footer: Column {
                width: list.width
                topPadding: 8
                spacing: 8
                Text {
                    objectName: "noResults"
                    width: parent.width
                    visible: vm.showsNoResults
                    text: S.noResults
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignHCenter
                    color: AppTheme.muted
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                    topPadding: 24
                }
                Text {
                    objectName: "searchError"
                    width: parent.width
                    visible: vm.error.length > 0
                    text: vm.error
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    color: AppTheme.live
                    font.family: AppTheme.fontFamily
                    font.pixelSize: 14
                }
                ZvTextButton {
                    objectName: "searchSignIn"
                    visible: vm.errorNeedsSignIn
                    text: S.signIn
                    onClicked: Navigator.open(Routes.SignIn, { from: "search" })
                }
            }
            // qmllint enable unqualified
        }
    }

    ZvGlassAppBar {
        id: appBar
        width: parent.width
        backdrop: body
        stackIndex: page.asTab ? -1 : page.Controls.StackView.index
        title: BrandTitle { title: S.search }
        actions: [ MenuAvatarButton { visible: page.asTab } ]
    }
}
