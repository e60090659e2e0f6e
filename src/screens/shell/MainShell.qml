import QtQuick
import QtQuick.Layouts
import Zelvane

// The five top-level tabs, each page made on its first visit and kept alive while hidden.
Item {
    id: shell
    objectName: "mainShell"

    MainShellModel {
        id: model
        controller: ShellTabController
    }

    StackLayout {
        id: pages
        anchors.fill: parent
        currentIndex: model.currentTab

        Repeater {
            model: 5
            Loader {
                required property int index
                objectName: "tabSlot" + index
                active: model.visited.indexOf(index) >= 0
                sourceComponent: placeholderPage
                property int tab: index
            }
        }
    }

    Component {
        id: placeholderPage
        Item {
            Text {
                anchors.centerIn: parent
                text: "Zelvane"
                color: ThemeState.isDark ? "#EFEFF1" : "#12141A"
                font.pixelSize: 28
                font.weight: Font.Bold
            }
        }
    }
}
