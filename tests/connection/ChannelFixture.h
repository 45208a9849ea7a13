/*
 * Builds, per test, a PrinterChannel over a simulated printer library, with time from a
 * ManualClock and message boxes captured by a RecordingUiPort. The constructor hands the library
 * to the channel, and attach registers a simulated printer on a port, sharing the same clock.
 */
#pragma once
#include <memory>
#include <string>

#include "connection/ChannelMessages.h"
#include "connection/PrinterChannel.h"
#include "core/Clock.h"
#include "sim/SimulatedPrinterLibrary.h"
#include "support/RecordingUiPort.h"

namespace zarvo::test {

// A channel on a simulated library with virtual time and recorded boxes.
struct ChannelFixture {
    // Declaration order matters: channel, declared last, takes clock and messages by reference and
    // language by pointer, so these must already be constructed.
    ManualClock clock;
    RecordingUiPort ui;
    UiChannelMessages messages{ui, [](const std::string& key) {
                                   if (key == "_Err_OpenPort") return std::string("Open port failed");
                                   if (key == "_MSG_Title_Error") return std::string("Error");
                                   if (key == "_MSG_Title_Message") return std::string("Message");
                                   return std::string();
                               }};
    int language = 1;
    sim::SimulatedPrinterLibrary library;
    PrinterChannel channel{clock, messages, &language};

    ChannelFixture() { channel.setLibrary(&library); }

    std::shared_ptr<sim::SimulatedPrinter> attach(const std::string& port, sim::PrinterProfile profile = {}) {
        return library.attach(port, std::make_shared<sim::SimulatedPrinter>(std::move(profile), &clock));
    }
};

}  // namespace zarvo::test
