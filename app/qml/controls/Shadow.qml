import QtQuick

// One of the three shadow presets under a rounded box, drawn from a
// pre-rendered nine-patch (scripts/make_shadows.py): cheap in every renderer.
// Place it before the box, as its sibling, and name the box.
BorderImage {
    id: shadow

    enum Preset { Sm, Md, Lg }

    required property Item box
    property int preset: Shadow.Preset.Sm
    // The box's corner radius: 10 or 14, the radii the images are made for.
    property int radius: 14

    // How far each preset's blur reaches past the box, and its drop.
    readonly property int reach: [5, 26, 57][preset]
    readonly property int drop: [1, 4, 12][preset]

    x: box.x - reach
    y: box.y - reach + drop
    width: box.width + 2 * reach
    height: box.height + 2 * reach
    source: "qrc:/assets/shadows/shadow-" + ["sm", "md", "lg"][preset] + "-r" + radius + ".png"
    border.left: radius + 2 * reach
    border.right: radius + 2 * reach
    border.top: radius + 2 * reach
    border.bottom: radius + 2 * reach
    smooth: false
    Accessible.ignored: true
}
