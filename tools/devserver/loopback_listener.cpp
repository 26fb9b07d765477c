#include "devserver/loopback_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <initializer_list>

namespace ostra::devserver {

int LoopbackListener::Open(int port) {
    Close();
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    ::setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(fd_, 16) != 0 || ::pipe2(wake_, O_CLOEXEC) != 0 ||
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        Close();
        return -1;
    }
    // With port 0 the kernel chooses the port, so the real one is read back through getsockname
    // rather than taken from the argument.
    port_ = ntohs(address.sin_port);
    return port_;
}

void LoopbackListener::Close() {
    for (int* fd : {&fd_, &wake_[0], &wake_[1]}) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
    port_ = -1;
}

void LoopbackListener::Wake() const {
    [[maybe_unused]] ssize_t n = ::write(wake_[1], "x", 1);
}

void LoopbackListener::Drain() const {
    char drain[64];
    [[maybe_unused]] ssize_t n = ::read(wake_[0], drain, sizeof drain);
}

}  // namespace ostra::devserver
