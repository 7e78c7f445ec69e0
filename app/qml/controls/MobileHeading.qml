import QtQuick
import Velquin

// The head of a page in the mobile layout: the brand bar, then the page's title.
Column {
    id: heading

    required property ViewProviders app
    required property string title

    spacing: 4

    AppTopBar {
        width: heading.width
        brand: heading.app.text.brand
    }

    PageTitle {
        width: heading.width
        leftPadding: 20
        title: heading.title
    }
}
