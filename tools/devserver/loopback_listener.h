// What the socket servers of the reference services share: a listening socket on 127.0.0.1 and
// a pipe that wakes the server's thread out of poll(), so that stopping never waits.
#pragma once

namespace ostra::devserver {

class LoopbackListener {
  public:
    LoopbackListener() = default;
    ~LoopbackListener() { Close(); }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    // Listens on 127.0.0.1:`port` (0: a free port); the port, or -1 with nothing left open.
    int Open(int port);
    void Close();
    // Makes WakeFd() readable; the woken thread drains it.
    void Wake() const;
    void Drain() const;

    int Fd() const { return fd_; }
    int WakeFd() const { return wake_[0]; }
    int Port() const { return port_; }

  private:
    int fd_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = -1;
};

}  // namespace ostra::devserver
