#pragma once

#include <QString>
#include <exception>

// The error a method channel answers with, or that an event channel reports.
// "unavailable" means no host answers the channel at all.
struct ChannelError : std::exception {
    ChannelError(QString code, QString message)
        : code(std::move(code))
        , message(std::move(message))
        , _what(QStringLiteral("%1: %2").arg(this->code, this->message).toUtf8())
    {
    }
    const char *what() const noexcept override { return _what.constData(); }

    QString code;
    QString message;

private:
    QByteArray _what;
};
