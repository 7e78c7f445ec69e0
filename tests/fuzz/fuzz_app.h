#pragma once

#include <QCoreApplication>

// The application object a fuzz target that uses the event loop needs,
// made once from the arguments the fuzzer or the corpus driver got.
inline void ensureApplication(int *argc, char ***argv)
{
    if (!QCoreApplication::instance())
        new QCoreApplication(*argc, *argv);
}
