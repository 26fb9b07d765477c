// The local event loop of a synchronous wait (a retry pause, a request in flight). On the main
// thread the windows keep painting and the launcher can still be closed, but no other click or
// key reaches a control, so the operation that waits is never re-entered.
#pragma once

#include <QEventLoop>
#include <QObject>

namespace ostra::platform {

// Runs `loop` until it is told to quit or the launcher is asked to end (RequestTermination),
// whichever comes first; returns at once when the end was asked before. On the main thread,
// window closes and input meant for an object marked by LetInputThroughDuringWaits are
// delivered, other user input is dropped; on other threads there is no user input to speak of.
void RunWaitLoop(QEventLoop& loop);

// Input for `object` or its children reaches them during waits: the close button.
void LetInputThroughDuringWaits(QObject* object);

// The mouse on `surface` itself (not on its children) reaches it during waits: a window's bare
// surface, by which the player moves the window while the launcher waits for the network.
void LetMouseThroughDuringWaits(QObject* surface);

// While one lives on the main thread, the waits begun directly under it let the player's input
// through: a fetch in the background that the window does not depend on (the server list). Waits
// nested in what the player starts meanwhile (a login) hold the input back as usual.
class InputOpenDuringWaits {
  public:
    InputOpenDuringWaits();
    ~InputOpenDuringWaits();
    InputOpenDuringWaits(const InputOpenDuringWaits&) = delete;
    InputOpenDuringWaits& operator=(const InputOpenDuringWaits&) = delete;

  private:
    int previous_;
};

// A synchronous wait runs on the main thread right now (something further down the stack is
// waiting for the network or a pause).
bool MainThreadWaiting();

// Ends every wait loop of the main thread (the termination request calls it).
void EndWaitLoops();

}  // namespace ostra::platform
