#pragma once

#include <QtQml/qqmlregistration.h>
#include <QtQuickTemplates2/private/qquickabstractbutton_p.h>

// A button that screen readers hear as a check box, a radio button or a page
// tab: the app's switches, segments, tiles and tabs. Qt 6.4's CheckBox, RadioButton and
// TabButton make themselves checkable in their constructors; with the
// accessibility bridge on, that creates the Accessible attached object before
// the QML engine has set the object up, and about a kilobyte stays behind for
// every control made, so each page rebuilt grew the process. Here `checkable`
// is set from QML like any other property, after construction.
class RoleButton : public QQuickAbstractButton {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(Kind kind READ kind WRITE setKind NOTIFY kindChanged)
public:
    enum class Kind { CheckBox, RadioButton, PageTab };
    Q_ENUM(Kind)

    explicit RoleButton(QQuickItem *parent = nullptr);

    Kind kind() const { return _kind; }
    void setKind(Kind kind);

signals:
    void kindChanged();

protected:
    QAccessible::Role accessibleRole() const override;

private:
    Kind _kind = Kind::CheckBox;
};
