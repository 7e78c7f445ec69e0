/*
 * Hashes passwords with PBKDF2-HMAC-SHA256 into a self-describing text, with scheme, rounds, salt
 * and digest joined by dollar signs, and checks a password against such a text.
 */
#include "password_hash.h"

#include "secret_token.h"

#include <QCryptographicHash>
#include <QPasswordDigestor>
#include <QStringList>

namespace {

constexpr int iterations = 120000;
constexpr int digestLength = 32;

QByteArray derive(const QString &password, const QByteArray &salt, int rounds)
{
    return QPasswordDigestor::deriveKeyPbkdf2(QCryptographicHash::Sha256, password.toUtf8(), salt,
                                              rounds, digestLength);
}

} // namespace

QString hashPassword(const QString &password)
{
    // A fresh 16-byte salt for each hash makes equal passwords store differently.
    const QByteArray salt = randomBytes(16);
    return QStringLiteral("pbkdf2-sha256$%1$%2$%3")
        .arg(iterations)
        .arg(QString::fromLatin1(salt.toBase64()),
             QString::fromLatin1(derive(password, salt, iterations).toBase64()));
}

bool verifyPassword(const QString &password, const QString &stored)
{
    // The rounds come from the stored text, so hashes made with another count still verify; a
    // wrong shape, a wrong scheme or a non-positive count fails.
    const QStringList parts = stored.split(QLatin1Char('$'));
    if (parts.size() != 4 || parts[0] != QLatin1String("pbkdf2-sha256"))
        return false;
    bool ok = false;
    const int rounds = parts[1].toInt(&ok);
    if (!ok || rounds < 1)
        return false;
    const QByteArray salt = QByteArray::fromBase64(parts[2].toLatin1());
    const QByteArray expected = QByteArray::fromBase64(parts[3].toLatin1());
    return sameBytes(derive(password, salt, rounds), expected);
}
