/*
 * DeviceListModel serves the device rows to QML through roles. DevicesView keeps the model in step
 * with the devices notifier, the local device id and the app text, and any change of these
 * rebuilds every row. While shown is set, a timer refreshes the notifier. Row actions go through
 * _run, which counts them so that their reload does not turn the screen to loading, rebuilds when
 * each one ends and reports failures through notice.
 */
#include "ui/account/devices_view.h"

#include "services/auth_api_exception.h"
#include "state/account_providers.h"
#include "state/app_text_holder.h"
#include "state/local_device_id.h"

#include <QPointer>

int DeviceListModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_rows.size());
}

QVariant DeviceListModel::data(const QModelIndex &index, int role) const
{
    // An invalid index, or one past the rows, gives an empty value.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid))
        return {};
    const DeviceRow &row = _rows.at(index.row());
    switch (role) {
    case UuidRole:
        return row.uuid;
    case DisplayNameRole:
        return row.displayName;
    case NameRole:
        return row.name;
    case ThisDeviceRole:
        return row.thisDevice;
    case ComputerRole:
        return row.computer;
    case OnlineRole:
        return row.online;
    case DetailRole:
        return row.detail;
    case StatusTextRole:
        return row.statusText;
    // The menu is built on each read from the row and the stored language, not kept in the row.
    case MenuRole: {
        QVariantList entries;
        for (const DeviceMenuEntry &entry : DeviceRows::menu(row, _lang))
            entries.append(QVariantMap{{QStringLiteral("key"), entry.key},
                                       {QStringLiteral("label"), entry.label},
                                       {QStringLiteral("destructive"), entry.destructive}});
        return entries;
    }
    default:
        return {};
    }
}

QHash<int, QByteArray> DeviceListModel::roleNames() const
{
    return {{UuidRole, "uuid"},         {DisplayNameRole, "displayName"},
            {NameRole, "name"},         {ThisDeviceRole, "thisDevice"},
            {ComputerRole, "computer"}, {OnlineRole, "online"},
            {DetailRole, "detail"},     {StatusTextRole, "statusText"},
            {MenuRole, "menu"}};
}

void DeviceListModel::setRows(QList<DeviceRow> rows, AppLang lang)
{
    // The language is compared too, because menu labels depend on _lang alone.
    if (rows == _rows && lang == _lang)
        return;
    // Same devices in the same order: change the rows in place so the list
    // keeps its scroll position and open menus.
    const bool sameDevices =
        rows.size() == _rows.size() &&
        std::equal(rows.cbegin(), rows.cend(), _rows.cbegin(),
                   [](const DeviceRow &a, const DeviceRow &b) { return a.uuid == b.uuid; });
    // Example: if one of three devices comes online, the uuids stay in order, so only dataChanged
    // over rows 0 to 2 is sent. A device added, removed or reordered resets the model.
    if (sameDevices) {
        _rows = std::move(rows);
        _lang = lang;
        emit dataChanged(index(0), index(int(_rows.size()) - 1));
        return;
    }
    beginResetModel();
    _rows = std::move(rows);
    _lang = lang;
    endResetModel();
}

DevicesView::DevicesView(DevicesNotifier *devices, LocalDeviceIdHolder *localId,
                         AppTextHolder *text, std::chrono::milliseconds refreshPeriod,
                         std::function<QDateTime()> now, QObject *parent)
    : QObject(parent)
    , _devices(devices)
    , _localId(localId)
    , _text(text)
    , _now(std::move(now))
{
    _refresh.setInterval(refreshPeriod);
    // Only the timer's ticks refresh; setting shown does not refresh at once.
    connect(&_refresh, &QTimer::timeout, this, [this] { _devices->refresh(); });
    connect(devices, &DevicesNotifier::changed, this, &DevicesView::_rebuild);
    connect(localId, &LocalDeviceIdHolder::changed, this, &DevicesView::_rebuild);
    connect(text, &AppTextHolder::changed, this, &DevicesView::_rebuild);
    _rebuild();
}

void DevicesView::setShown(bool shown)
{
    if (shown == _refresh.isActive())
        return;
    if (shown)
        _refresh.start();
    else
        _refresh.stop();
    emit shownChanged();
}

void DevicesView::_rebuild()
{
    const auto &state = _devices->state();
    const AppLang lang = _text->state().lang();
    // An unknown local id becomes empty, which make treats as matching no device.
    const QString localId = _localId->state().value().value_or(QString());
    Status status = Status::Loaded;
    // An error wins over loading. Loading counts only while no action runs, so an action's reload
    // keeps the list on screen as Loaded.
    if (state.hasError())
        status = Status::Failed;
    else if (state.isLoading() && _actionsRunning == 0)
        status = Status::Loading;
    // On failure, or before any value arrives, the model keeps its previous rows rather than
    // emptying.
    if (status != Status::Failed && state.value()) {
        QList<DeviceRow> rows;
        const QDateTime now = _now();
        for (const Device &device : *state.value())
            rows.append(DeviceRows::make(device, localId, now, lang));
        _model.setRows(std::move(rows), lang);
    }
    // changed covers status only; row changes reach QML through the model's own signals.
    if (status != _status) {
        _status = status;
        emit changed();
    }
}

QVariantMap DevicesView::confirmation(const QString &uuid, bool clear) const
{
    // Only rows now in the model can be asked about; an unknown uuid gives an empty map.
    for (const DeviceRow &row : _model.rows()) {
        if (row.uuid != uuid)
            continue;
        const DeviceConfirmation confirm =
            DeviceRows::confirmation(row, clear, _text->state().lang());
        return {{QStringLiteral("title"), confirm.title},
                {QStringLiteral("body"), confirm.body},
                {QStringLiteral("action"), confirm.action}};
    }
    return {};
}

void DevicesView::rename(const QString &uuid, const QString &typed)
{
    // Blank input sends no request, so no failure notice can follow.
    if (const auto name = DeviceRows::renameTo(typed))
        _run(_devices->rename(uuid, *name), QStringLiteral("rename"));
}

void DevicesView::forceLogout(const QString &uuid)
{
    _run(_devices->forceLogout(uuid), QStringLiteral("forceLogout"));
}

void DevicesView::clear(const QString &uuid)
{
    _run(_devices->remove(uuid), QStringLiteral("clear"));
}

void DevicesView::_run(QCoro::Task<> task, const QString &key)
{
    ++_actionsRunning;
    QPointer<DevicesView> self(this);
    // Inputs are passed as parameters, not captures, so they are copied into the coroutine frame
    // and outlive _run's return.
    [](QCoro::Task<> task, QPointer<DevicesView> self, QString key) -> QCoro::Task<> {
        std::optional<AuthApiException> failure;
        bool failed = false;
        try {
            co_await std::move(task);
        } catch (const AuthApiException &error) {
            failure = error;
            failed = true;
        } catch (...) {
            failed = true;
        }
        // If the view was destroyed meanwhile, the count, rebuild and notice are all skipped.
        if (!self)
            co_return;
        --self->_actionsRunning;
        // The count drops before the rebuild, so a reload still running can show as Loading again.
        self->_rebuild();
        if (!failed)
            co_return;
        const AppText &text = self->_text->state();
        // An AuthApiException gives the server's message in the current language; any other
        // failure gives a generic retry hint.
        const QString reason = failure ? text.pick(failure->messageZh(), failure->messageEn())
                                       : text.pick(QStringLiteral("请稍后重试"),
                                                   QStringLiteral("please try again later"));
        emit self->notice(DeviceRows::failure(key, reason, text.lang()));
    }(std::move(task), self, key);
}
