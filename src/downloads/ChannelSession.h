#pragma once
#include <string_view>

#include "downloads/FileManager.h"
#include "protocol/ChannelTransport.h"
#include "protocol/KeyValueProtocol.h"

namespace zarvo {

// One opening of the TSPL channel on the selected port for the file and
// font windows, closed when it ends. What the printer had still waiting is
// drained after each opening, so that the first answer read is the answer.
class ChannelSession {
public:
    explicit ChannelSession(DownloadsContext& ctx);
    ~ChannelSession() { close(); }
    ChannelSession(const ChannelSession&) = delete;
    ChannelSession& operator=(const ChannelSession&) = delete;

    // Opens (again, after a close); false when the port did not open.
    bool open();
    void close();
    bool opened() const { return opened_; }
    // The result of the latest opening.
    int result() const { return result_; }
    KeyValueProtocol& kv() { return kv_; }
    int write(std::string_view bytes) { return ctx_.channel.ChannelWrite(bytes); }

private:
    DownloadsContext& ctx_;
    ChannelTransport transport_;
    KeyValueProtocol kv_;
    int result_ = 0;
    bool opened_ = false;
};

}  // namespace zarvo
