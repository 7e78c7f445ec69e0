#pragma once

#include <QObject>
#include <QString>
#include <optional>

namespace NavViewNs {
Q_NAMESPACE

// The destinations of the home shells.
enum class NavView { connect, servers, stats, account, contact, settings, devices };
Q_ENUM_NS(NavView)

} // namespace NavViewNs

using NavView = NavViewNs::NavView;

// "NavView.connect" and so on.
QString toString(NavView view);
// The bare name ("connect"): the key by which views name a page.
QString nameOf(NavView view);
std::optional<NavView> navViewNamed(const QString &name);

// The destination the home shells show: one value for the whole run, not
// stored, so every start begins at connect. Any view may navigate by setting
// it; changed is emitted only for a new value.
class NavViewHolder : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    NavView state() const { return _view; }
    void set(NavView view);

signals:
    void changed();

private:
    NavView _view = NavView::connect;
};
