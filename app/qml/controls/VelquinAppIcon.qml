import QtQuick

// The application icon at 64 px; the artwork carries its own rounded corners
// (radius 14.08 at this size), so nothing is clipped at run time.
Image {
    width: 64
    height: 64
    sourceSize.width: 64
    sourceSize.height: 64
    source: "qrc:/assets/app-icon.svg"
    Accessible.ignored: true
}
