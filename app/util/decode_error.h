#pragma once

#include <QString>
#include <stdexcept>

// A value of the wrong type where a record expected another: the record is
// not built. Missing or null values never raise this; they take defaults.
class DecodeError : public std::runtime_error {
public:
    explicit DecodeError(const QString &what)
        : std::runtime_error(what.toStdString())
    {
    }
};
