import QtQuick
import QtQuick.Controls.Basic as Controls
import Zelvane.Design
// A time picker over the page: hours and minutes on two wheels. ask() opens it at a time; `picked`
// answers, and a cancel answers nothing.
Item {
    id: picker
    objectName: "quietTimePicker"
    signal picked(int hour, int minute)
    property string title: ""

    function ask(heading, hour, minute) {
        title = heading
        hours.currentIndex = Math.max(0, Math.min(23, hour))
        minutes.currentIndex = Math.max(0, Math.min(59, minute))
        dialog.open()
    }
    function accept() {
        dialog.close()
        picked(hours.currentIndex, minutes.currentIndex)
    }

    component Wheel: Controls.Tumbler {
        width: 64
        height: 150
        visibleItemCount: 5
        delegate: Component {
            Text {
                required property int index
                required property var modelData
                text: (modelData < 10 ? "0" : "") + modelData
                color: AppTheme.text
                opacity: 1.0 - Math.abs(Controls.Tumbler.displacement) / 3
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                font.family: AppTheme.fontFamily
                font.pixelSize: 20
                font.weight: Font.DemiBold
            }
        }
    }

    Controls.Dialog {
        id: dialog
        objectName: "quietTimeDialog"
        anchors.centerIn: parent
        modal: true
        padding: 20
        background: Rectangle { radius: 18; color: AppTheme.isDark ? "#1C1C22" : "#FFFFFF" }
        contentItem: Column {
            spacing: 12
            Text {
                text: picker.title
                color: AppTheme.text
                font.family: AppTheme.fontFamily
                font.pixelSize: 16
                font.weight: Font.Bold
            }
            Row {
                anchors.horizontalCenter: parent.horizontalCenter
                spacing: 8
                // Time reads hours first in both languages.
                LayoutMirroring.enabled: false
                Wheel { id: hours; objectName: "quietHoursWheel"; model: 24 }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: ":"
                    color: AppTheme.text
                    font.pixelSize: 20
                }
                Wheel { id: minutes; objectName: "quietMinutesWheel"; model: 60 }
            }
            Row {
                anchors.right: parent.right
                spacing: 8
                ZvTextButton {
                    objectName: "quietTimeCancel"
                    text: S.close
                    onClicked: dialog.close()
                }
                ZvTextButton {
                    objectName: "quietTimeOk"
                    text: S.save
                    onClicked: picker.accept()
                }
            }
        }
    }
}
