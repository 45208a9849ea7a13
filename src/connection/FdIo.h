#pragma once
#include <cstddef>
#include <cstdint>

namespace zarvo {

// The one loop for writes and reads on a non-blocking file descriptor (socket,
// serial or parallel device), shared by every fd transport: partial writes go
// on where they stopped, EINTR is retried, EAGAIN waits in poll(). Sockets are
// written with MSG_NOSIGNAL, so a closed peer is an error result, never SIGPIPE.

// All bytes, or kTimeout when no byte could be written for timeoutMs,
// kDisconnected when the peer or device went away, kWriteFailed otherwise.
int WriteAllFd(int fd, const std::uint8_t* data, std::size_t size, int timeoutMs, bool isSocket);

// Waits up to waitMs for input, then reads what is there (at most size).
// 0 and *got = 0 when nothing came; kDisconnected on end of stream or hang-up.
int ReadSomeFd(int fd, std::uint8_t* buffer, std::size_t size, int waitMs, std::size_t* got);

// Sockets: the same contract as ReadSomeFd in one blocking recv() bounded by
// SO_RCVTIMEO (the socket itself stays blocking; writes use MSG_DONTWAIT), so a
// round trip costs no extra poll(). *timeoutSetMs caches the time-out last set.
int ReadSomeSocket(int fd, std::uint8_t* buffer, std::size_t size, int waitMs, std::size_t* got, int* timeoutSetMs);

// Makes the descriptor non-blocking; false on failure.
bool SetNonBlocking(int fd);

}  // namespace zarvo
