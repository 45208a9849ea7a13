/*
 * Opens the channel on the globals' current port when constructed and drains pending input after
 * each successful opening. Close acts only while open, so a second close does nothing.
 */
#include "downloads/ChannelSession.h"

namespace zarvo {

ChannelSession::ChannelSession(DownloadsContext& ctx)
    : ctx_(ctx),
      transport_(ctx.channel, ChannelTransport::Route::OpenTsplChannel),
      kv_(ctx.protocolSettings, transport_) {
    open();
}

bool ChannelSession::open() {
    result_ = ctx_.channel.ChannelOpen(ctx_.globals.CurrentPort);
    opened_ = OpenSucceeded(result_);
    if (opened_) kv_.DrainInput();
    return opened_;
}

void ChannelSession::close() {
    if (!opened_) return;
    opened_ = false;
    ctx_.channel.ChannelClose();
}

}  // namespace zarvo
