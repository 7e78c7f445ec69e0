#pragma once

#include <QAbstractListModel>
#include <QString>
#include <QtQml/qqmlregistration.h>

class AppTextHolder;

// The three pages of the introduction after a first sign-in, the page shown
// and what the primary button does there. Stores nothing: finishing or
// skipping emits finished, and the root flow remembers it.
class OnboardingView : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("Reached through the app's providers")
    Q_PROPERTY(int page READ page WRITE setPage NOTIFY pageChanged)
    Q_PROPERTY(bool isLast READ isLast NOTIFY pageChanged)
    Q_PROPERTY(QString buttonLabel READ buttonLabel NOTIFY labelsChanged)
    Q_PROPERTY(QString skipLabel READ skipLabel NOTIFY labelsChanged)

public:
    enum Role { TitleRole = Qt::UserRole + 1, BodyRole, ButtonRole, IconRole, SuccessRole };

    explicit OnboardingView(AppTextHolder *text, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int page() const { return _page; }
    // A swipe to another page; out-of-range pages are ignored.
    void setPage(int page);
    bool isLast() const;
    QString buttonLabel() const;
    QString skipLabel() const;

    // Back to the first page, as every time the introduction is shown.
    Q_INVOKABLE void open();
    // The primary button: the next page, or finished on the last one.
    Q_INVOKABLE void advance();
    Q_INVOKABLE void skip();

signals:
    void pageChanged();
    void labelsChanged();
    void finished();

private:
    QString _text(int row, int role) const;

    AppTextHolder *_appText;
    int _page = 0;
};
