pragma ComponentBehavior: Bound
import QtQuick
import Zelvane.Core
import Zelvane.Design

// The home screen's first row: the own bubble, then one bubble per user with stories. Takes no
// space when there is nothing to show.
Item {
    id: strip
    objectName: "storiesStrip"

    // For the page's snack bar: "Sign in" when a signed-out user taps the own bubble, and the
    // confirmation of a posted story.
    signal snack(string text)
    property alias model: stripState

    visible: stripState.shown
    implicitHeight: stripState.shown ? 100 : 0

    StoriesStripState {
        id: stripState
        onOpenViewer: (feeds, userIndex) => Navigator.open(Routes.StoryViewer, { feeds: feeds, userIndex: userIndex })
        onOpenCompose: Navigator.open(Routes.StoryCompose, {})
        onSignInNeeded: strip.snack(S.signIn)
        onStoryPosted: strip.snack(S.storyPosted)
    }

    Row {
        objectName: "storiesPlaceholders"
        visible: stripState.showPlaceholders
        x: 12
        y: 8
        spacing: 12
        Repeater {
            model: 6
            Column {
                spacing: 6
                ZvSkeletonBox { width: 64; height: 64; radius: 32 }
                ZvSkeletonBox { width: 48; height: 10; radius: 5; anchors.horizontalCenter: parent.horizontalCenter }
            }
        }
    }

    ListView {
        id: row
        objectName: "storiesRow"
        visible: !stripState.showPlaceholders
        anchors.fill: parent
        anchors.topMargin: 6
        orientation: ListView.Horizontal
        leftMargin: 8
        rightMargin: 8
        spacing: 4
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        model: stripState.bubbles
        delegate: StoryBubble {
            required property var modelData
            required property int index
            objectName: "storyBubble" + index
            label: modelData.isOwn ? S.yourStory : modelData.label
            avatarName: modelData.avatarName
            avatarUrl: modelData.avatarUrl
            highlighted: modelData.highlighted
            isAdd: modelData.isAdd
            onTapped: stripState.tap(index)
        }
    }
}
