#pragma once
#include <algorithm>
#include <string>
#include <vector>

#include "core/Clock.h"
#include "protocol/KeyValueTransport.h"
#include "sim/SimulatedPrinter.h"

namespace zarvo::test {

// A connection that leads straight to a simulated printer brain: writes are
// fed to it, reads take its queued answer pieces. Both library groups (Lang…
// and Channel…) reach the same printer. Faults: a failing Nth write, a read
// error code, an open result.
class SimTransport : public KeyValueTransport {
public:
    SimTransport(sim::SimulatedPrinter& printer, Clock& clock) : printer_(printer), clock_(clock) {}

    int failWrite = 0;          // 1-based number of the write that fails (0: none)
    int failAllWritesFrom = 0;  // every write from this number on fails (0: none)
    int writeError = 9;
    int readError = 0;  // non-zero: every read fails with it
    int openResult = 0;
    int msPerRead = 0;  // time every read takes (a transport that waits for data)
    bool openWithMessage = true;
    std::string port = "USB";
    std::vector<std::string> calls;  // opens, closes and end-of-data reads, in order
    int writes = 0;
    int reads = 0;
    int lastResult = 1234;
    int lastReadCount = -1;

    int LangWrite(const std::uint8_t* data, std::size_t count) override { return doWrite(data, count); }
    int LangRead(std::uint8_t* buffer, std::size_t size, std::size_t& count) override {
        return doRead(buffer, size, count);
    }
    int LangReadEOF(std::uint8_t* buffer, std::size_t max, std::uint8_t terminator, std::size_t& count) override {
        calls.push_back("LangReadEOF(" + std::to_string(max) + "," + std::to_string(terminator) + ")");
        return doRead(buffer, max, count);
    }
    bool OpenWithMessage() override {
        calls.push_back("OpenWithMessage");
        return openWithMessage;
    }
    void CloseAndRelease() override { calls.push_back("CloseAndRelease"); }
    int ChannelOpen(const std::string& p) override {
        calls.push_back("ChannelOpen(" + p + ")");
        return openResult;
    }
    int ChannelClose() override {
        calls.push_back("ChannelClose");
        return 0;
    }
    int ChannelWrite(const std::uint8_t* data, std::size_t count) override { return doWrite(data, count); }
    int ChannelRead(std::uint8_t* buffer, std::size_t size, std::size_t& count) override {
        return doRead(buffer, size, count);
    }
    int ChannelReadFull(std::uint8_t* buffer, std::size_t wanted, std::size_t& count, int pauseMs, int tries) override {
        std::size_t total = 0;
        int r = 0;
        for (int t = 0; t < std::max(tries, 1); ++t) {
            std::size_t got = 0;
            r = doRead(buffer + total, wanted - total, got);
            total += got;
            if (total == wanted) break;
            clock_.sleepMs(pauseMs);
        }
        count = total;
        return r;
    }
    std::string PortSettingText() const override { return port; }
    void SetLastResult(int result) override { lastResult = result; }
    int LastResult() const override { return lastResult; }
    void SetLastReadCount(int count) override { lastReadCount = count; }

private:
    int doWrite(const std::uint8_t* data, std::size_t count) {
        ++writes;
        if (writes == failWrite || (failAllWritesFrom > 0 && writes >= failAllWritesFrom)) return writeError;
        printer_.receive(std::string_view(reinterpret_cast<const char*>(data), count));
        return 0;
    }
    int doRead(std::uint8_t* buffer, std::size_t size, std::size_t& count) {
        ++reads;
        count = 0;
        if (msPerRead > 0) clock_.sleepMs(msPerRead);
        if (readError != 0) return readError;
        const std::string piece = printer_.takeReply(size);
        std::copy(piece.begin(), piece.end(), buffer);
        count = piece.size();
        return 0;
    }

    sim::SimulatedPrinter& printer_;
    Clock& clock_;
};

}  // namespace zarvo::test
