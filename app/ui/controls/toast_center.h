#pragma once

#include <QAbstractListModel>
#include <QtQml/qqmlregistration.h>
#include <chrono>

// The short notices on screen now, one row each, drawn by the toast host.
// Every notice lives for its own lifetime from its request: there is no
// queue and no de-duplication, so notices that overlap in time are all
// shown, the later one on top. Control characters never reach the screen.
class ToastCenter : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through the app's providers")

public:
    enum Role { TextRole = Qt::UserRole + 1 };

    explicit ToastCenter(std::chrono::milliseconds lifetime, QObject *parent = nullptr);

    Q_INVOKABLE void show(const QString &text);

    // Where a toast sits in a window of the given width whose left inset
    // (the sidebar) it keeps clear of: at most 80 % of the band right of the
    // inset, never below 0, and centred in that band.
    Q_INVOKABLE static qreal maxWidth(qreal windowWidth, qreal inset);
    Q_INVOKABLE static qreal left(qreal windowWidth, qreal inset, qreal toastWidth);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void shown(const QString &text);

private:
    struct Entry {
        quint64 id;
        QString text;
    };

    void _remove(quint64 id);

    std::chrono::milliseconds _lifetime;
    QList<Entry> _entries;
    quint64 _nextId = 0;
};
