// The application's termination request. Like the Windows toolkit's Terminate, a request does
// not stop anything at once: the event loop ends when it reaches the request, even when the
// request was made before the loop started. SIGTERM and SIGINT make the same request.
#pragma once

namespace ostra::platform {

void RequestTermination();
bool TerminationRequested();
// For a process that hosts one launcher after another (the tests): the next one starts afresh.
void WithdrawTerminationRequest();
// Turns SIGTERM and SIGINT into termination requests; needs a QCoreApplication.
void InstallTerminationSignals();

}  // namespace ostra::platform
