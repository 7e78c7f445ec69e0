import QtQuick
import Velquin

// A page's title in the large heading style, under the mobile top bar.
VelquinLabel {
    required property string title

    text: title
    textStyle: VelquinText.h1
    elide: Text.ElideRight
    Accessible.role: Accessible.Heading
    Accessible.name: text
}
