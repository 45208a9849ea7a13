// zarvo-sim: simulated label printers on loopback.
#include <arpa/inet.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

#include "sim/TrafficRecorder.h"

namespace {
int usage() {
    std::fprintf(stderr, "usage: zarvo-sim [--address 127.0.0.1] [--port 9100]\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv) {
    std::string address = "127.0.0.1";
    int port = 9100;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--address" && i + 1 < argc) address = argv[++i];
        else if (a == "--port" && i + 1 < argc) port = std::atoi(argv[++i]);
        else return usage();
    }
    in_addr addr{};
    if (inet_pton(AF_INET, address.c_str(), &addr) != 1 || (ntohl(addr.s_addr) >> 24) != 127) {
        std::fprintf(stderr, "zarvo-sim listens on loopback addresses (127.x.x.x) only\n");
        return 2;
    }
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    int one = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr = addr;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    if (::bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) != 0 || ::listen(fd, 8) != 0) {
        std::perror("zarvo-sim");
        return 1;
    }
    std::printf("listening %s:%d\n", address.c_str(), port);
    std::fflush(stdout);
    zarvo::sim::TrafficRecorder recorder;
    for (;;) {
        int c = ::accept(fd, nullptr, nullptr);
        if (c < 0) continue;
        std::uint8_t buf[4096];
        ssize_t n;
        while ((n = ::read(c, buf, sizeof buf)) > 0) recorder.record(buf, static_cast<std::size_t>(n));
        ::close(c);
    }
}
