#pragma once

#include "bridge/log.h"

#include <QList>
#include <QStringList>
#include <utility>

// Takes every log line of the process while it lives, in place of the
// diagnostic log: nothing is printed, no file is read or written. Qt messages
// are kept and still printed, so a test's own output keeps them.
class RecordingLogSink final : public LogSink {
public:
    RecordingLogSink()
        : _previous(setLogSink(this))
    {
    }
    ~RecordingLogSink() override { setLogSink(_previous); }
    RecordingLogSink(const RecordingLogSink &) = delete;
    RecordingLogSink &operator=(const RecordingLogSink &) = delete;

    void write(const QString &tag, const QString &message) override
    {
        _lines.append({tag, message});
    }
    void writeQtMessage(QtMsgType type, const QMessageLogContext &context,
                        const QString &text) override
    {
        qtMessages.append(text);
        printQtMessage(type, context, text);
    }

    // The messages logged under tag, oldest first.
    QStringList messages(const QString &tag) const
    {
        QStringList found;
        for (const auto &[lineTag, message] : _lines) {
            if (lineTag == tag)
                found.append(message);
        }
        return found;
    }
    QString lastMessage(const QString &tag) const
    {
        const QStringList all = messages(tag);
        return all.isEmpty() ? QString() : all.last();
    }

    // The messages under tag logged after the mark was taken.
    struct Mark {
        const RecordingLogSink *log;
        QString tag;
        qsizetype seen;

        QStringList since() const { return log->messages(tag).mid(seen); }
    };
    Mark mark(const QString &tag) const { return {this, tag, messages(tag).size()}; }

    QStringList qtMessages;

private:
    LogSink *_previous;
    QList<std::pair<QString, QString>> _lines;
};
