#pragma once

#include <QQmlApplicationEngine>
#include <memory>

// An engine that finds the program's QML modules.
std::unique_ptr<QQmlApplicationEngine> makeQmlEngine();

// The window's engine, made first thing: the main window and its first
// screen (the sign-in for a start known to be signed out, otherwise the
// splash) compile on the engine's loader thread while the rest of the
// start-up runs on this one, and loading them later takes what is compiled.
std::unique_ptr<QQmlApplicationEngine> startCompilingWindow(bool signInFirst);

// Returns once the sign-in screen is compiled (at once when it is).
void waitForCompiledSignIn(QQmlEngine *engine);

// The sign-in screen's hero, card and caption, made right after its first
// frame, compile on the loader thread; started after that frame.
void startCompilingSignInContent(QQmlEngine *engine);
