#pragma once

#include <QString>

// Salted, deliberately slow password digests (PBKDF2-HMAC-SHA256 from Qt),
// stored as "pbkdf2-sha256$<iterations>$<salt>$<digest>" in base64.
QString hashPassword(const QString &password);
bool verifyPassword(const QString &password, const QString &stored);
