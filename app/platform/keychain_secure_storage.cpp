/*
 * Runs QtKeychain read, write and delete jobs under one service name and waits for each in a
 * coroutine. runJob starts the job and races its finished signal against the time limit, and a
 * timeout throws. read, write and remove then turn the job's error into a result or a
 * SecureStorageError. A missing entry is not an error for read or remove.
 */
#include "platform/keychain_secure_storage.h"

#include "util/deadline.h"

#include <QCoroSignal>
#include <memory>
#include <qt6keychain/keychain.h>

namespace {

// Shared by the waiting coroutine and the finished handler. A job that ends after the timeout
// still writes into it, and the lambda's copy keeps it alive.
struct JobOutcome {
    DeadlineRace race;
    QKeychain::Error error = QKeychain::NoError;
    QString errorString;
    QString text;
};

// Starts the job and waits for it at most limit. A job that outlives the
// limit deletes itself whenever it ends; its outcome is then dropped.
QCoro::Task<std::shared_ptr<JobOutcome>> runJob(QKeychain::Job *job,
                                                std::chrono::milliseconds limit)
{
    auto outcome = std::make_shared<JobOutcome>();
    // The job frees itself after finished, so nothing here owns it, even when the wait has already
    // given up.
    job->setAutoDelete(true);
    job->setInsecureFallback(false);
    QObject::connect(job, &QKeychain::Job::finished, job, [outcome](QKeychain::Job *done) {
        outcome->error = done->error();
        outcome->errorString = done->errorString();
        if (auto *reader = qobject_cast<QKeychain::ReadPasswordJob *>(done))
            outcome->text = reader->textData();
        // Ends the race the coroutine waits on.
        outcome->race.finish();
    });
    job->start();
    // The job may finish inside start(). Waiting only when it has not yet finished means a signal
    // that was already sent is never waited for.
    if (!outcome->race.finished)
        co_await qCoro(&outcome->race, &DeadlineRace::done, limit);
    if (!outcome->race.finished)
        throw SecureStorageError(QStringLiteral("the keychain did not answer in time"));
    co_return outcome;
}

// AccessDenied, NoBackendAvailable and NotImplemented become "unavailable", and every other error
// becomes "refused". Both messages carry the job's own error text.
[[noreturn]] void fail(const JobOutcome &outcome)
{
    switch (outcome.error) {
    case QKeychain::AccessDenied:
    case QKeychain::NoBackendAvailable:
    case QKeychain::NotImplemented:
        throw SecureStorageError(QStringLiteral("the keychain is unavailable: ") +
                                 outcome.errorString);
    default:
        throw SecureStorageError(QStringLiteral("the keychain refused the request: ") +
                                 outcome.errorString);
    }
}

} // namespace

KeychainSecureStorage::KeychainSecureStorage(QString service, std::chrono::milliseconds timeLimit)
    : _service(std::move(service))
    , _timeLimit(timeLimit)
{
}

QCoro::Task<std::optional<QString>> KeychainSecureStorage::read(QString key)
{
    auto *job = new QKeychain::ReadPasswordJob(_service);
    job->setKey(key);
    const auto outcome = co_await runJob(job, _timeLimit);
    // A key that was never stored reads as nothing rather than as an error.
    if (outcome->error == QKeychain::EntryNotFound)
        co_return std::nullopt;
    if (outcome->error != QKeychain::NoError)
        fail(*outcome);
    co_return outcome->text;
}

QCoro::Task<> KeychainSecureStorage::write(QString key, QString value)
{
    auto *job = new QKeychain::WritePasswordJob(_service);
    job->setKey(key);
    job->setTextData(value);
    const auto outcome = co_await runJob(job, _timeLimit);
    if (outcome->error != QKeychain::NoError)
        fail(*outcome);
}

QCoro::Task<> KeychainSecureStorage::remove(QString key)
{
    auto *job = new QKeychain::DeletePasswordJob(_service);
    job->setKey(key);
    const auto outcome = co_await runJob(job, _timeLimit);
    // Deleting a key that is not there counts as done, so remove can be repeated.
    if (outcome->error != QKeychain::NoError && outcome->error != QKeychain::EntryNotFound)
        fail(*outcome);
}
