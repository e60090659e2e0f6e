import QtQuick
import Zelvane.Core
import Zelvane.Design
import Zelvane.Discovery
// The large card of one live stream: the picture with its live and viewer pills, then the avatar,
// title, channel name and category. A press starts fetching the stream; a completed tap opens it.
// The category (its name or its picture) opens the category's page instead.
Item {
    id: card
    objectName: "streamCard"

    required property var preview
    property Item backdrop: null
    signal pressedDown()
    signal tapped()

    readonly property bool saver: DataSaverState.inForce
    readonly property string channelName: preview.name
    // The category a tap on the card's category opens; empty while the stream's isn't known.
    readonly property string categoryLink: DiscoveryActions.categoryOfLink(preview.category)
    implicitHeight: frame.implicitHeight

    GlassSurface {
        id: frame
        width: card.width
        implicitHeight: picture.height + info.height
        radius: 16
        padding: 0
        // Only the picture reaches into the corners and rounds its own: clipping the whole card to
        // them would draw every card on screen through a texture (and a depth buffer) of its size.
        backdrop: card.backdrop
        look: ChromeLooks.streamCard(GlassStyleState.intensity, AppTheme.isDark)

        Column {
            width: frame.width

            Item {
                id: picture
                objectName: "cardPicture"
                width: parent.width
                height: width / 1.7777777777777777
                clip: true

                // The backing and the shade reach its top corners: drawn a radius taller and rounded,
                // their lower corners cut off by the picture's clip. The thumbnail rounds its own.
                readonly property real roundedHeight: height + frame.radius

                Rectangle { width: parent.width; height: picture.roundedHeight; radius: frame.radius; color: AppTheme.dark.surface }
                Text {
                    anchors.centerIn: parent
                    visible: !thumb.ready
                    text: String.fromCodePoint(0xF26C) // tv
                    color: "#6B6B76"
                    font.family: AppTheme.iconFamily
                    font.weight: AppTheme.iconWeight
                    font.pixelSize: 40
                }
                ZvRoundedImage {
                    id: thumb
                    objectName: "cardThumbnail"
                    anchors.fill: parent
                    url: card.preview.thumbnailUrl
                    // Decoded near the size it shows at (in steps, so a resize does not reload it
                    // at every pixel), not at the full size of the upload.
                    decodeWidth: card.saver ? 480 : Math.ceil(Math.max(1, width) * Screen.devicePixelRatio / 160) * 160
                    radius: frame.radius
                    squareBottom: true
                    software: frame.software
                }
                Rectangle {
                    id: shade
                    readonly property real shown: picture.height / picture.roundedHeight
                    width: parent.width
                    height: picture.roundedHeight
                    radius: frame.radius
                    gradient: Gradient {
                        GradientStop { position: 0.0; color: Qt.rgba(0, 0, 0, 0.08) }
                        GradientStop { position: 0.5 * shade.shown; color: "transparent" }
                        GradientStop { position: shade.shown; color: Qt.rgba(0, 0, 0, 0.35) }
                        GradientStop { position: 1.0; color: Qt.rgba(0, 0, 0, 0.35) }
                    }
                }

                component Pill: Rectangle {
                    property alias text: label.text
                    property alias bold: label.font.bold
                    property alias spacingOfLetters: label.font.letterSpacing
                    width: label.implicitWidth + 16
                    height: label.implicitHeight + 6
                    radius: 8
                    color: Qt.rgba(0, 0, 0, 0.45)
                    border.width: 1
                    border.color: Qt.rgba(1, 1, 1, 0.2)
                    Text {
                        id: label
                        anchors.centerIn: parent
                        textFormat: Text.PlainText
                        color: "white"
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 11
                    }
                }

                // The pills keep to the picture's left in both languages.
                Pill {
                    objectName: "livePill"
                    visible: card.preview.isLive
                    x: 10
                    y: 10
                    color: Qt.rgba(AppTheme.live.r, AppTheme.live.g, AppTheme.live.b, 0.88)
                    text: S.liveBadge
                    bold: true
                    spacingOfLetters: 0.6
                }
                Pill {
                    objectName: "viewersPill"
                    x: 10
                    y: parent.height - height - 10
                    text: S.watching(card.preview.viewerCount)
                }
            }

            Item {
                id: info
                width: parent.width
                height: Math.max(avatar.height, texts.implicitHeight, categoryArt.visible ? categoryArt.height : 0) + 24

                UserAvatar {
                    id: avatar
                    anchors.left: parent.left
                    anchors.leftMargin: 12
                    y: 12
                    radius: 18
                    imageUrl: card.preview.avatarUrl
                    name: card.channelName
                }

                Column {
                    id: texts
                    anchors.left: avatar.right
                    anchors.leftMargin: 12
                    anchors.right: categoryArt.visible ? categoryArt.left : parent.right
                    anchors.rightMargin: 12
                    y: 12
                    spacing: 5

                    Text {
                        objectName: "cardTitle"
                        width: parent.width
                        text: card.preview.title
                        textFormat: Text.PlainText
                        color: AppTheme.text
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font.family: AppTheme.fontFamily
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                    }
                    Row {
                        width: parent.width
                        spacing: 5
                        Text {
                            objectName: "cardChannel"
                            text: card.channelName
                            textFormat: Text.PlainText
                            color: AppTheme.muted
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            width: Math.min(implicitWidth, parent.width * 0.55)
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 13
                        }
                        VerifiedTick {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: card.preview.isPartner
                            partner: true
                        }
                        Text {
                            objectName: "cardCategory"
                            leftPadding: 1
                            text: card.preview.category
                            textFormat: Text.PlainText
                            color: AppTheme.muted
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            width: Math.min(implicitWidth, parent.width * 0.4)
                            font.family: AppTheme.fontFamily
                            font.pixelSize: 13
                            CategoryLink { objectName: "cardCategoryLink"; category: card.categoryLink }
                        }
                    }
                }

                // Takes no space when it is missing or fails to load.
                ZvRoundedImage {
                    id: categoryArt
                    anchors.right: parent.right
                    anchors.rightMargin: 12
                    y: 12
                    width: 42
                    height: 56
                    radius: 8
                    visible: card.preview.categoryImageUrl.length > 0 && !failed
                    url: card.preview.categoryImageUrl
                    decodeWidth: card.saver ? 84 : 0
                    CategoryLink { category: card.categoryLink }
                }
            }
        }
    }

    // Under the card's content, so the category links above take their own taps.
    MouseArea {
        z: -1
        anchors.fill: parent
        onPressed: card.pressedDown()
        onClicked: card.tapped()
    }

    component CategoryLink: MouseArea {
        property string category
        anchors.fill: parent
        enabled: category.length > 0
        cursorShape: Qt.PointingHandCursor
        onClicked: DiscoveryActions.openCategory(category)
    }

    // Tab reaches the card; Enter or Space opens it like a tap.
    activeFocusOnTab: true
    function activate() {
        card.pressedDown()
        card.tapped()
    }
    Keys.onReturnPressed: activate()
    Keys.onEnterPressed: activate()
    Keys.onSpacePressed: activate()
    Accessible.role: Accessible.Button
    Accessible.name: card.channelName
    Accessible.onPressAction: activate()

    ZvFocusRing { shown: card.activeFocus; gap: 3; radius: 18 }
}
