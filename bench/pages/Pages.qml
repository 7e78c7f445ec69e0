import QtQuick
import Velquin

// A window that shows one page at a time, made anew on each change the way
// the shell's page host makes it: `page` names it, "" shows none.
Window {
    id: root

    required property ViewProviders app
    property string page: ""
    property bool embedded: true

    width: 920
    height: 640
    color: Theme.scheme.bg
    onPageChanged: {
        const files = {
            "servers": "NodesPage.qml",
            "stats": "StatsPage.qml"
        };
        if (files[page])
            host.setSource("qrc:/Velquin/Screens/" + files[page], {
                "app": root.app,
                "embedded": root.embedded
            });
        else
            host.source = "";
    }
    onEmbeddedChanged: {
        const shown = page;
        page = "";
        page = shown;
    }

    Loader {
        id: host

        anchors.fill: parent
    }
}
