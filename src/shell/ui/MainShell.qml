import QtQuick
import QtQuick.Layouts
import Zelvane.Core
import Zelvane.Design
import Zelvane.Care
import Zelvane.Discovery
import Zelvane.Live
import Zelvane
// The five top-level tabs, each page made on its first visit and kept alive while hidden, under a
// floating glass tab bar.
Item {
    id: shell
    objectName: "mainShell"

    MainShellModel {
        id: model
        controller: ShellTabController
    }

    // The pages run under the floating bar.
    StackLayout {
        id: pages
        objectName: "shellPages"
        anchors.fill: parent
        currentIndex: model.currentTab

        Repeater {
            model: 5
            // In a file Qt 6.4 cannot make Bound (its Loader, header or footer): this reads the file's ids.
            // qmllint disable unqualified
            Loader {
                required property int index
                objectName: "tabSlot" + index
                active: model.visited.indexOf(index) >= 0
                sourceComponent: index === Routes.HomeTab ? homePage
                               : index === Routes.ExploreTab ? explorePage
                               : index === Routes.ClipsTab ? clipsPage
                               : index === Routes.FollowingTab ? followingPage : searchPage
            }
            // qmllint enable unqualified
        }
    }

    // The parked live stream, right above the tab bar.
    MiniPlayerBar {
        id: miniBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: tabBar.top
        backdrop: pages
        onOpenLive: (preview) => Navigator.open(Routes.Live, { preview: preview })
    }

    ShellTabBar {
        id: tabBar
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        currentTab: model.currentTab
        homeBadge: UpdateNoticeState.youBadge
        backdrop: pages
        onTabTapped: (index) => model.select(index)
    }

    // Made by a Loader: Qt 6.4's Bound breaks that, so this reads the file's ids unbound.
    // qmllint disable unqualified
    Component {
        id: homePage
        HomeScreen { coveredBottom: tabBar.height + miniBar.height }
    }
    // qmllint enable unqualified
    Component {
        id: explorePage
        ExploreScreen { pushed: false }
    }
    Component {
        id: searchPage
        SearchScreen { asTab: true }
    }

    Component {
        id: followingPage
        FollowingScreen {}
    }

    // Made by a Loader: Qt 6.4's Bound breaks that, so this reads the file's ids unbound.
    // qmllint disable unqualified
    Component {
        id: clipsPage
        // The clip's title and rail stay clear of the tab bar and, while it shows, the mini player.
        ClipsReelsScreen { bottomInset: shell.height - miniBar.y + 14 }
    }
    // qmllint enable unqualified
}
