#pragma once

#include <QByteArray>
#include <QString>

// Random material from the system's secure generator.
QByteArray randomBytes(int count);

// A fresh bearer secret: 32 random bytes, base64url without padding.
QString newSecretToken();

// What the database keeps of a secret: its SHA-256 in hex.
QString secretDigest(const QString &secret);

// Compares without stopping at the first difference, so the time taken
// tells nothing about where two secrets differ.
bool sameBytes(const QByteArray &a, const QByteArray &b);
