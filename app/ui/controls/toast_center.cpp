/*
 * Keeps the notices as a list model. show() cleans the text, appends a row with a fresh id and
 * arms a one-shot timer, owned by the centre, that removes that id after the lifetime. Removal
 * finds its row by id, because earlier rows may have gone meanwhile.
 */
#include "ui/controls/toast_center.h"

#include <QTimer>
#include <algorithm>

namespace {

QString printable(QString text)
{
    for (QChar &c : text) {
        // One space for each control character, so tabs and line breaks keep the text's length and
        // do not break the line.
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    }
    return text;
}

} // namespace

ToastCenter::ToastCenter(std::chrono::milliseconds lifetime, QObject *parent)
    : QAbstractListModel(parent)
    , _lifetime(lifetime)
{
}

void ToastCenter::show(const QString &text)
{
    // Ids only grow, so a pending timer never removes a later notice.
    const quint64 id = _nextId++;
    const QString shownText = printable(text);
    beginInsertRows({}, int(_entries.size()), int(_entries.size()));
    _entries.append({id, shownText});
    endInsertRows();
    QTimer::singleShot(_lifetime, this, [this, id] { _remove(id); });
    emit shown(shownText);
}

qreal ToastCenter::maxWidth(qreal windowWidth, qreal inset)
{
    // For a window 1000 wide with an inset of 200: (1000 - 200) * 0.8 = 640.
    return std::max(0.0, (windowWidth - inset) * 0.8);
}

qreal ToastCenter::left(qreal windowWidth, qreal inset, qreal toastWidth)
{
    // With the same window and a toast 640 wide: 200 + (1000 - 200 - 640) / 2 = 280, centred in
    // the band.
    return inset + (windowWidth - inset - toastWidth) / 2;
}

void ToastCenter::_remove(quint64 id)
{
    const auto it = std::find_if(_entries.cbegin(), _entries.cend(),
                                 [id](const Entry &entry) { return entry.id == id; });
    // The row is already gone; nothing to remove.
    if (it == _entries.cend())
        return;
    const int row = int(it - _entries.cbegin());
    beginRemoveRows({}, row, row);
    _entries.removeAt(row);
    endRemoveRows();
}

int ToastCenter::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_entries.size());
}

QVariant ToastCenter::data(const QModelIndex &index, int role) const
{
    // Any other role, or an index outside the rows, gives an empty value.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid) || role != TextRole)
        return {};
    return _entries.at(index.row()).text;
}

QHash<int, QByteArray> ToastCenter::roleNames() const
{
    return {{TextRole, "text"}};
}
