#pragma once

#include <QObject>
#include <QString>

namespace FormFactorNs {
Q_NAMESPACE

// The layout class of the window.
enum class FormFactor { mobile, desktop };
Q_ENUM_NS(FormFactor)

} // namespace FormFactorNs

using FormFactor = FormFactorNs::FormFactor;

// "FormFactor.mobile" or "FormFactor.desktop".
QString toString(FormFactor formFactor);
// Desktop from a logical width of 680 on.
FormFactor formFactorForWidth(qreal logicalWidth);

// The form factor of the main window, which the window reports its width to.
// Desktop until the first report: the window opens 920 wide.
class FormFactorHolder : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    FormFactor state() const { return _state; }
    void setWindowWidth(qreal logicalWidth);

signals:
    void changed();

private:
    FormFactor _state = FormFactor::desktop;
};
