// Every test program runs as a user of its own: a fresh home, temporary folder and XDG folders
// (runtime, configuration, cache, data), private to the run and removed at its end, so no test
// reads or writes the real user's settings, caches, desktop or a running launcher's lock.
#pragma once

#include <QTemporaryDir>

namespace ostra::test {

class IsolatedUser {
  public:
    IsolatedUser();  // sets HOME, TMPDIR and the XDG folders for the whole process

  private:
    QTemporaryDir root_;
};

}  // namespace ostra::test
