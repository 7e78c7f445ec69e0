import QtQuick

// The language control: "中文" then "EN", the current one filled. A press
// reports its language, also when it is current already.
PillSwitch {
    id: lang

    property bool zh: true
    signal picked(bool zh)

    first: zh
    firstText: "中文"
    secondText: "EN"
    onChose: isFirst => lang.picked(isFirst)
}
