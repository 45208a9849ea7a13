#pragma once
#include "connection/PrinterChannel.h"
#include "protocol/KeyValueTransport.h"

namespace zarvo {

// The key/value protocol's view of the process-wide printer connection.
class ChannelTransport final : public KeyValueTransport {
public:
    // ByLanguage: the key/value traffic goes through the library that
    // ChannelLanguage picks. OpenTsplChannel: it goes through the TSPL
    // channel whatever the language, for sequences that opened only that one
    // (a port is opened once; the other libraries' handles stay unopened).
    enum class Route { ByLanguage, OpenTsplChannel };

    explicit ChannelTransport(PrinterChannel& channel, Route route = Route::ByLanguage)
        : channel_(channel), route_(route) {}

    int LangWrite(const std::uint8_t* data, std::size_t count) override {
        return tspl() ? channel_.ChannelWrite(data, count) : channel_.LangWrite(data, count);
    }
    int LangRead(std::uint8_t* buffer, std::size_t size, std::size_t& count) override {
        return tspl() ? channel_.ChannelRead(buffer, size, &count) : channel_.LangRead(buffer, size, &count);
    }
    int LangDiscardReceived() override {
        return tspl() ? channel_.ChannelDiscardReceived() : channel_.LangDiscardReceived();
    }
    // The flag byte stays 0: the read collects the whole answer.
    int LangReadEOF(std::uint8_t* buffer, std::size_t max, std::uint8_t terminator, std::size_t& count) override {
        return tspl() ? channel_.ChannelReadEOF(buffer, 0, max, 0, terminator, &count)
                      : channel_.LangReadEOF(buffer, 0, max, 0, terminator, &count);
    }
    TrafficTrace* trace() override { return &channel_.trace(); }
    bool OpenWithMessage() override { return channel_.OpenWithMessage(); }
    void CloseAndRelease() override { channel_.CloseAndRelease(); }
    int ChannelOpen(const std::string& port) override { return channel_.ChannelOpen(port); }
    int ChannelClose() override { return channel_.ChannelClose(); }
    int ChannelWrite(const std::uint8_t* data, std::size_t count) override {
        return channel_.ChannelWrite(data, count);
    }
    int ChannelRead(std::uint8_t* buffer, std::size_t size, std::size_t& count) override {
        return channel_.ChannelRead(buffer, size, &count);
    }
    int ChannelReadFull(std::uint8_t* buffer, std::size_t wanted, std::size_t& count, int pauseMs, int tries) override {
        return channel_.ChannelReadFull(buffer, wanted, &count, pauseMs, tries);
    }
    std::string PortSettingText() const override { return channel_.portSetting; }
    void SetLastResult(int result) override { channel_.lastResult = result; }
    int LastResult() const override { return channel_.lastResult; }
    void SetLastReadCount(int count) override {
        channel_.lastReadCount = count < 0 ? 0 : static_cast<std::size_t>(count);
    }

private:
    bool tspl() const { return route_ == Route::OpenTsplChannel; }

    PrinterChannel& channel_;
    Route route_;
};

}  // namespace zarvo
