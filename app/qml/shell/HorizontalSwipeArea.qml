import QtQuick

// Reports every horizontal drag over its children when it ends: the drag's
// summed movement and its latest horizontal speed (logical pixels per
// second), which the navigation judges.
Item {
    id: area

    property real _speed: 0

    signal swiped(real movement, real velocity)

    DragHandler {
        id: drag

        target: null
        yAxis.enabled: false
        onTranslationChanged: area._speed = centroid.velocity.x
        onActiveChanged: {
            if (active)
                area._speed = 0;
            else
                area.swiped(translation.x, area._speed);
        }
    }
}
