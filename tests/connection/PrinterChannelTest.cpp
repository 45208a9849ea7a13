/*
 * Exercises PrinterChannel and TDevNewPrt against the simulated printer library that
 * ChannelFixture supplies. Each test attaches a simulated printer at a port string and creates a
 * handle through the channel, then opens it. It checks what the printer received, the result
 * codes, the simulated clock's sleep total and the message boxes the fixture's UI recorded. The
 * channel keeps its state between calls, so the tests follow the order create, set portSetting,
 * open, write or read, close; opening before any create yields kNoHandle. The TDevNewPrt tests
 * build a connection object with SelectLanguage, and that object needs a channel handle from
 * SetHandle before it can open.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

#include "ChannelFixture.h"
#include "connection/TDevNewPrt.h"

namespace zarvo {
namespace {

using test::ChannelFixture;

// Keeps all n bytes, zero bytes included, so replies with control or zero bytes compare whole
// against an expected string.
std::string text(const std::uint8_t* b, std::size_t n) { return std::string(reinterpret_cast<const char*>(b), n); }

// Profile differing from the default only in the serial number, which the simulated printer
// returns for ZZZGETSN followed by a line end.
sim::PrinterProfile withSerial(std::string sn) {
    sim::PrinterProfile p;
    p.serialNumber = std::move(sn);
    return p;
}

// Bytes written reach only the printer at the chosen address, and its reply comes back through
// ChannelRead. TSPL_GetSN on the same handle yields the serial without the line end. After
// ChannelClose, writes are refused with kNotOpen instead of reaching the printer.
TEST(PrinterChannel, WriteAndReadReachTheSelectedPrinterExactly) {
    ChannelFixture f;
    auto printer = f.attach("NET,127.0.0.2", withSerial("SN-42"));
    ASSERT_EQ(f.channel.ChannelCreate("Kittiwake"), 0);
    // OpenWithMessage and the other open routines read portSetting rather than an argument, so the
    // tests keep it equal to what ChannelOpen is given.
    f.channel.portSetting = "NET,127.0.0.2";
    ASSERT_EQ(f.channel.ChannelOpen("NET,127.0.0.2"), 0);
    EXPECT_EQ(f.channel.ChannelWrite("SIZE 40 mm\r\nZZZGETSN\r\n"), 0);
    std::uint8_t buf[64];
    std::size_t n = 0;
    EXPECT_EQ(f.channel.ChannelRead(buf, sizeof buf, &n), 0);
    EXPECT_EQ(text(buf, n), "SN-42\r\n");
    // The printer got exactly the written bytes, nothing extra before or after them.
    EXPECT_EQ(printer->traffic().received(), "SIZE 40 mm\r\nZZZGETSN\r\n");

    char sn[32];
    EXPECT_EQ(f.library.TSPL_GetSN(f.channel.tsplHandle(), sn, sizeof sn), 0);
    EXPECT_STREQ(sn, "SN-42");
    EXPECT_EQ(f.channel.ChannelClose(), 0);
    EXPECT_EQ(f.channel.ChannelWrite("x"), prt::kNotOpen);
}

// For a serial port, a second ChannelOpen while comOpen() is true returns 0 without a new library
// open, so the printer still counts one connection. Only after ChannelClose clears comOpen does
// the next open reach the printer again, making the count 2.
TEST(PrinterChannel, SecondSerialOpenKeepsThePortWithoutCallingTheLibrary) {
    ChannelFixture f;
    auto printer = f.attach("COM3");
    f.channel.ChannelCreate("Kittiwake");
    f.channel.portSetting = "COM3,BAUDRATE_9600";
    EXPECT_EQ(f.channel.ChannelOpen("COM3,BAUDRATE_9600"), 0);
    EXPECT_TRUE(f.channel.comOpen());
    EXPECT_EQ(f.channel.ChannelOpen("COM3,BAUDRATE_9600"), 0);
    EXPECT_EQ(printer->connections(), 1u);
    f.channel.ChannelClose();
    EXPECT_FALSE(f.channel.comOpen());
    EXPECT_EQ(f.channel.ChannelOpen("COM3,BAUDRATE_9600"), 0);
    EXPECT_EQ(printer->connections(), 2u);
}

// For a non-serial port the library itself answers a second PortOpen with kAlreadyOpen, yet
// ChannelOpen still succeeds by closing and reopening once, which the printer counts as its second
// connection.
TEST(PrinterChannel, AlreadyOpenPortIsClosedAndOpenedOnce) {
    ChannelFixture f;
    auto printer = f.attach("USB");
    f.channel.ChannelCreate("Kittiwake");
    ASSERT_EQ(f.channel.ChannelOpen("USB"), 0);
    EXPECT_EQ(f.library.PortOpen(IoLibrary::Tspl, f.channel.tsplHandle(), "USB"), prt::kAlreadyOpen);
    EXPECT_EQ(f.channel.ChannelOpen("USB"), 0);
    EXPECT_EQ(printer->connections(), 2u);
}

// With no create at all, open has no handle. ChannelCreate gives only the TSPL handle, so LangOpen
// for languages 0 and 3, which use other libraries, fails with kNoHandle and stores it in
// lastResult. A null handle passed to HandleOpen fails the same way.
TEST(PrinterChannel, MissingHandlesGiveMinusSix) {
    ChannelFixture f;
    f.attach("USB");
    EXPECT_EQ(f.channel.ChannelOpen("USB"), prt::kNoHandle);
    for (int language : {0, 3}) {
        SCOPED_TRACE(language);
        f.channel.setLanguage(language);
        f.channel.ChannelCreate("Kittiwake");  // only the TSPL handle exists
        EXPECT_EQ(f.channel.LangOpen("USB"), prt::kNoHandle);
        EXPECT_EQ(f.channel.lastResult, prt::kNoHandle);
    }
    PrinterHandle none = kNullHandle;
    EXPECT_EQ(f.channel.HandleOpen(none, "USB"), prt::kNoHandle);
}

// Language code to library: 0 uses ESC, 3 uses CPCL, and 1, 4 and 5 use TSPL. Each row creates and
// opens through that library and writes to the same printer, hence five pings in the end.
// CloseAndRelease both closes and frees the handle, so every row starts fresh.
TEST(PrinterChannel, LanguageChoosesTheLibrary) {
    ChannelFixture f;
    auto printer = f.attach("USB");
    struct Case {
        int code;
        IoLibrary lib;
    };
    for (Case c : {Case{0, IoLibrary::Esc}, Case{1, IoLibrary::Tspl}, Case{3, IoLibrary::Cpcl},
                   Case{4, IoLibrary::Tspl}, Case{5, IoLibrary::Tspl}}) {
        SCOPED_TRACE(c.code);
        f.channel.setLanguage(c.code);
        EXPECT_EQ(f.language, c.code);  // the channel reads and writes the shared ChannelLanguage
        EXPECT_EQ(f.channel.languageLibrary(), c.lib);
        ASSERT_EQ(f.channel.LangCreate("Kittiwake"), 0);
        ASSERT_EQ(f.channel.LangOpen("USB"), 0);
        EXPECT_EQ(f.channel.LangWrite("ping"), 0);
        // A handle of one library is refused by the others.
        IoLibrary other = c.lib == IoLibrary::Tspl ? IoLibrary::Esc : IoLibrary::Tspl;
        EXPECT_EQ(f.library.WriteData(other, f.channel.LangHandle(), reinterpret_cast<const std::uint8_t*>("x"), 1),
                  prt::kInvalidHandle);
        f.channel.CloseAndRelease();
    }
    EXPECT_EQ(printer->traffic().received(), "pingpingpingpingping");
}

// Three open and close rounds per language: OpenWithMessage opens portSetting each time, and a
// write after CloseAndRelease gets kNotOpen. The empty box list at the end proves no round showed
// an error.
TEST(PrinterChannel, PortOpensAgainAfterCloseAndRelease) {
    ChannelFixture f;
    auto printer = f.attach("NET,127.0.0.2");
    f.channel.portSetting = "NET,127.0.0.2";
    for (int language : {1, 0, 3}) {
        SCOPED_TRACE(language);
        f.channel.setLanguage(language);
        ASSERT_EQ(f.channel.LangCreate("Kittiwake"), 0);
        for (int round = 0; round < 3; ++round) {
            ASSERT_TRUE(f.channel.OpenWithMessage());
            EXPECT_EQ(f.channel.LangWrite("a"), 0);
            f.channel.CloseAndRelease();
            EXPECT_EQ(f.channel.LangWrite("b"), prt::kNotOpen);
        }
    }
    EXPECT_TRUE(f.ui.boxes.empty());
}

// A destroyed handle stays usable until kReleasedHandlesKept newer handles have been created and
// destroyed after it. Only then is it refused with kInvalidHandle, and the library never holds
// more than that many handles, so released ones do not pile up.
TEST(PrinterChannel, ReleasedHandlesAreReclaimedOnlyAfterManyNewerOnes) {
    ChannelFixture f;
    f.attach("USB");
    PrinterHandle first = kNullHandle;
    ASSERT_EQ(f.channel.HandleCreate(&first, "Kittiwake"), 0);
    f.channel.HandleDestroy(first);
    EXPECT_EQ(f.channel.HandleOpen(first, "USB"), 0);  // still usable
    f.channel.HandleClose(first);
    for (std::size_t i = 0; i < sim::SimulatedPrinterLibrary::kReleasedHandlesKept; ++i) {
        PrinterHandle h = kNullHandle;
        f.channel.HandleCreate(&h, "Kittiwake");
        f.channel.HandleDestroy(h);
    }
    EXPECT_EQ(f.channel.HandleOpen(first, "USB"), prt::kInvalidHandle);
    EXPECT_LE(f.library.handleCount(), sim::SimulatedPrinterLibrary::kReleasedHandlesKept);
}

TEST(PrinterChannel, ReadFullCollectsAReplyArrivingInPiecesAndNeverMore) {
    ChannelFixture f;
    auto printer = f.attach("USB");
    f.channel.ChannelCreate("Kittiwake");
    ASSERT_EQ(f.channel.ChannelOpen("USB"), 0);
    std::string reply;
    // Values 0 to 250, then wrapping, so neighbouring bytes differ and a shifted or misplaced byte
    // shows in the comparison.
    for (int i = 0; i < 300; ++i) reply += static_cast<char>(i % 251);
    printer->sendLater(reply.substr(0, 100), 0);
    printer->sendLater(reply.substr(100), 250);  // 200 more bytes than asked for

    // The buffer is 16 bytes longer than the request and prefilled with 0xEE, so any write past
    // byte 256 would be visible.
    std::vector<std::uint8_t> buffer(256 + 16, 0xEE);
    std::size_t count = 0;
    // Trace with 100 ms pauses: the try at 0 ms gets 100 bytes, the tries at 100 and 200 ms get
    // nothing because the rest arrives at 250 ms, and the try at 300 ms takes 156 more bytes to
    // reach exactly 256. That makes three pauses of 100 ms out of the 5 allowed tries.
    EXPECT_EQ(f.channel.ChannelReadFull(buffer.data(), 256, &count, 100, 5), 0);
    EXPECT_EQ(count, 256u);
    EXPECT_EQ(text(buffer.data(), 256), reply.substr(0, 256));
    EXPECT_EQ(buffer[256], 0xEE);       // nothing written past what was asked
    EXPECT_EQ(f.clock.sleptMs(), 300);  // three pauses until the rest was ready

    // The bytes beyond the first 256 are still there for the next read.
    std::uint8_t rest[64];
    // ChannelReadFull left the other 44 bytes unread, and a plain read returns them.
    EXPECT_EQ(f.channel.ChannelRead(rest, sizeof rest, &count), 0);
    EXPECT_EQ(text(rest, count), reply.substr(256));
}

// Running out of tries is not an error: the result stays 0 and count is reset from 99 to 0.
TEST(PrinterChannel, ReadFullGivesUpAfterItsTries) {
    ChannelFixture f;
    f.attach("USB");
    f.channel.ChannelCreate("Kittiwake");
    f.channel.ChannelOpen("USB");
    std::uint8_t buffer[16];
    std::size_t count = 99;
    EXPECT_EQ(f.channel.ChannelReadFull(buffer, sizeof buffer, &count, 50, 4), 0);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(f.clock.sleptMs(), 200);  // every unfinished try pauses, the last one too
    EXPECT_EQ(f.channel.ChannelReadFull(buffer, sizeof buffer, &count, 50, 0), 0);  // at least one try
    EXPECT_EQ(f.clock.sleptMs(), 250);
}

// With no printer at the address, OpenWithMessage fails with kOpenFailed and shows one box with
// caption Error and the error icon. Its text is the message followed by the result number.
TEST(PrinterChannel, OpenRoutinesShowOneErrorBoxWithTheNumber) {
    ChannelFixture f;
    f.channel.ChannelCreate("Kittiwake");
    f.channel.portSetting = "NET,127.0.0.9";  // nothing there
    EXPECT_FALSE(f.channel.OpenWithMessage());
    EXPECT_EQ(f.channel.lastResult, prt::kOpenFailed);
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_EQ(f.ui.boxes[0].text, "Open port failed:3");
    EXPECT_EQ(f.ui.boxes[0].caption, "Error");
    EXPECT_EQ(f.ui.boxes[0].icon, MsgIcon::Error);

    // OpenOnce marks itself open even when the open failed; CloseOnce clears.
    EXPECT_FALSE(f.channel.OpenOnce());
    EXPECT_TRUE(f.channel.openOnce());
    // The flag is already set, so this call returns true without opening again or adding a box,
    // leaving the count at two.
    EXPECT_TRUE(f.channel.OpenOnce());
    EXPECT_EQ(f.ui.boxes.size(), 2u);
    f.channel.CloseOnce();
    EXPECT_FALSE(f.channel.openOnce());
}

// For CPCL the library's second open returns kAlreadyOpen. OpenWithMessage treats that as success
// with no box. OpenOnce treats it as failure and shows the one box, carrying that result number.
TEST(PrinterChannel, AlreadyOpenCountsAsSuccessOnlyForOpenWithMessage) {
    ChannelFixture f;
    f.attach("USB");
    f.channel.setLanguage(3);  // the CPCL library opens once, no retry
    f.channel.LangCreate("Kittiwake");
    f.channel.portSetting = "USB";
    ASSERT_TRUE(f.channel.OpenWithMessage());
    EXPECT_TRUE(f.channel.OpenWithMessage());
    EXPECT_EQ(f.channel.lastResult, prt::kAlreadyOpen);
    EXPECT_FALSE(f.channel.OpenOnce());
    ASSERT_EQ(f.ui.boxes.size(), 1u);
    EXPECT_EQ(f.ui.boxes[0].text, "Open port failed:5");
}

TEST(PrinterChannel, BadInputGivesResultCodes) {
    ChannelFixture f;
    f.attach("USB");
    f.channel.ChannelCreate("Kittiwake");
    // Each setting is rejected by parsing with kBadPortSetting, before any device is tried: empty
    // or unknown kinds, COM without a number or with a malformed baud part, LPT with trailing
    // text, NET without an address or with a host name, a port of 0 or above 65535, or an
    // incomplete address.
    for (const char* port : {"", "FOO", "COM", "COMX", "COM3,9600", "COM3,BAUDRATE_", "COM3,BAUDRATE_abc", "LPT1,x",
                             "NET,", "NET,printer.local", "NET,127.0.0.1:0", "NET,127.0.0.1:70000", "NET,1.2.3"}) {
        SCOPED_TRACE(port);
        EXPECT_EQ(f.channel.ChannelOpen(port), prt::kBadPortSetting);
    }
    ASSERT_EQ(f.channel.ChannelOpen("USB"), 0);
    std::size_t count = 0;
    std::uint8_t b[4];
    EXPECT_EQ(f.channel.ChannelReadEOF(b, 1, sizeof b, 0, 0, &count), prt::kInvalidArgument);
    // Null data pointers give kInvalidArgument on read and write instead of reaching the library.
    EXPECT_EQ(f.channel.ChannelRead(nullptr, 4, &count), prt::kInvalidArgument);
    EXPECT_EQ(f.channel.ChannelWrite(nullptr, 4), prt::kInvalidArgument);

    // A channel that was never given a library: create fails with kNoLibrary, and since no handle
    // was made, open gets kNoHandle.
    PrinterChannel noLibrary(f.clock, f.messages);
    EXPECT_EQ(noLibrary.ChannelCreate("Kittiwake"), prt::kNoLibrary);
    EXPECT_EQ(noLibrary.ChannelOpen("USB"), prt::kNoHandle);
}

// The simulated printer cuts the link after 10 bytes. The write reports kDisconnected with only
// those 10 delivered, and a later read also reports kDisconnected with count 0. After ChannelClose
// and clearing the fault, a fresh open and write work.
TEST(PrinterChannel, DroppedConnectionIsAnErrorNotACrash) {
    ChannelFixture f;
    auto printer = f.attach("NET,127.0.0.2");
    printer->faults().dropAfterBytes = 10;
    f.channel.ChannelCreate("Kittiwake");
    ASSERT_EQ(f.channel.ChannelOpen("NET,127.0.0.2"), 0);
    EXPECT_EQ(f.channel.ChannelWrite("0123456789ABCDEF"), prt::kDisconnected);
    EXPECT_EQ(printer->traffic().received(), "0123456789");
    std::uint8_t b[8];
    std::size_t n = 0;
    EXPECT_EQ(f.channel.ChannelRead(b, sizeof b, &n), prt::kDisconnected);
    EXPECT_EQ(n, 0u);
    // A new connection works again.
    f.channel.ChannelClose();
    printer->faults().dropAfterBytes.reset();
    ASSERT_EQ(f.channel.ChannelOpen("NET,127.0.0.2"), 0);
    EXPECT_EQ(f.channel.ChannelWrite("again"), 0);
}

TEST(PrinterChannel, SilentAndSlowPrinters) {
    ChannelFixture f;
    auto printer = f.attach("USB", withSerial("S1"));
    f.channel.ChannelCreate("Kittiwake");
    f.channel.ChannelOpen("USB");
    char sn[32];
    printer->faults().silent = true;
    // While silent, TSPL_GetSN returns kReadFailed and leaves sn as an empty string, not stale
    // bytes.
    EXPECT_EQ(f.library.TSPL_GetSN(f.channel.tsplHandle(), sn, sizeof sn), prt::kReadFailed);
    EXPECT_STREQ(sn, "");

    printer->faults().silent = false;
    printer->faults().replyDelayMs = 500;
    f.channel.ChannelWrite("ZZZGETSN\r\n");
    std::uint8_t b[16];
    std::size_t n = 0;
    // With the reply held back 500 ms, two tries of 200 ms end before it arrives and return 0 with
    // count 0. The following call with three tries receives all four bytes.
    EXPECT_EQ(f.channel.ChannelReadFull(b, 4, &n, 200, 2), 0);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(f.channel.ChannelReadFull(b, 4, &n, 200, 3), 0);
    EXPECT_EQ(text(b, n), "S1\r\n");
}

// ---- connection objects ------------------------------------------------------

TEST(TDevNewPrt, PortKindCodes) {
    // Only the exact texts USB, COM, LPT and NET map to 1 through 4. Matching is case-sensitive
    // and whole-string, so lower or mixed case, a trailing space, an empty string or another name
    // gives 0.
    struct Case {
        const char* text;
        int code;
    };
    for (Case c : {Case{"USB", 1}, Case{"COM", 2}, Case{"LPT", 3}, Case{"NET", 4}, Case{"usb", 0}, Case{"Net", 0},
                   Case{"", 0}, Case{"USB ", 0}, Case{"TCPIP", 0}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TDevNewPrt::PortKindCode(c.text), c.code);
    }
}

TEST(TDevNewPrt, SelectLanguageCreatesTheObjectOfItsLibrary) {
    ChannelFixture f;
    TDevNewPrt holder(f.channel);
    // A fresh holder already has a language-1 connection object before any selection.
    EXPECT_EQ(holder.connection().language, 1);
    struct Case {
        int code, language;
    };
    // Codes 0 and 3 get their own languages. Every other code tried here, 2 included, falls back
    // to language 1.
    for (Case c : {Case{0, 0}, Case{3, 3}, Case{1, 1}, Case{4, 1}, Case{5, 1}, Case{2, 1}}) {
        holder.SelectLanguage(c.code);
        EXPECT_EQ(holder.connection().language, c.language) << c.code;
    }
    // The object of the last selection still carries the keys its callers
    // read: the printer-language key by number, the Wi-Fi name by its quoted
    // name (ready to travel inside a text command).
    const auto& keys = holder.connection().keyNumbers;
    // Searches the current connection's keyNumbers for any key that matches pred.
    auto has = [&](auto pred) { return std::find_if(keys.begin(), keys.end(), pred) != keys.end(); };
    EXPECT_TRUE(has([](const KeyId& k) { return k.number == TDevBasePrt::kPrinterLanguageKey; }));
    EXPECT_TRUE(has([](const KeyId& k) { return k.isName() && k.name == "\"wifi_name\""; }));
}

// The setup copies what selection stores: port kind, language, model, port setting and the
// channel's language handle. All of it is in place before any open.
TEST(TDevNewPrt, SelectionFlowOpenSendDoDrainAndClose) {
    ChannelFixture f;
    auto printer = f.attach("COM2");
    TDevNewPrt holder(f.channel);
    // What the main window does at selection.
    ASSERT_EQ(f.channel.ChannelCreate("Kittiwake"), 0);
    f.channel.portSetting = "COM2,BAUDRATE_115200";
    holder.portKindText = "COM";
    holder.portKindCode = TDevNewPrt::PortKindCode("COM");
    holder.SelectLanguage(f.channel.language());
    holder.connection().model = "Kestrel";
    holder.portSetting = "COM2,BAUDRATE_115200";
    holder.connection().SetHandle(f.channel.LangHandle());

    // SendDo with true makes its own connection, counted by the printer, and afterwards opened is
    // still 0. So the later OpenConnection is the printer's second connection.
    EXPECT_EQ(holder.SendDo(true, "\"reset_printer\""), 0);
    EXPECT_EQ(printer->traffic().received(), std::string("\x1B\x1C& V1 do \"reset_printer\"\r\n"));
    EXPECT_EQ(holder.opened, 0);

    ASSERT_TRUE(holder.OpenConnection(false));
    // While the holder's connection is open, opened holds -1.
    EXPECT_EQ(holder.opened, -1);
    EXPECT_TRUE(holder.OpenConnection(false));  // already open: no second open
    EXPECT_EQ(printer->connections(), 2u);
    // Bytes queued before DrainInput are discarded, so the next read finds nothing and resets n
    // from 9 to 0.
    printer->sendLater("stale bytes", 0);
    holder.DrainInput();
    std::uint8_t b[8];
    std::size_t n = 9;
    EXPECT_EQ(holder.connection().ReadData(b, sizeof b, &n), 0);
    EXPECT_EQ(n, 0u);
    // CloseConnection sets opened back to 0, and no error box appeared anywhere in the flow.
    holder.CloseConnection();
    EXPECT_EQ(holder.opened, 0);
    EXPECT_TRUE(f.ui.boxes.empty());
}

TEST(TDevNewPrt, OpenFailureMessageAndBox) {
    ChannelFixture f;
    TDevNewPrt holder(f.channel);
    std::string message;
    // With true, a failed open shows a box and also returns the text through message. Without a
    // handle the result is kNoHandle, shown as -6.
    EXPECT_FALSE(holder.OpenConnection(true, &message));  // no handle yet
    EXPECT_EQ(message, "Open port failed:-6");
    EXPECT_EQ(holder.lastResult, prt::kNoHandle);
    ASSERT_EQ(f.ui.boxes.size(), 1u);

    f.channel.ChannelCreate("Kittiwake");
    holder.connection().SetHandle(f.channel.tsplHandle());
    // PRN is not a known port kind. With false no box is added, but message still carries result
    // 2.
    holder.portSetting = "PRN";
    EXPECT_FALSE(holder.OpenConnection(false, &message));
    EXPECT_EQ(message, "Open port failed:2");
    EXPECT_EQ(f.ui.boxes.size(), 1u);
    // SendDo with true on the same failing port returns -1 and does show a box.
    EXPECT_EQ(holder.SendDo(true, "\"reset_wifi\""), -1);
    EXPECT_EQ(f.ui.boxes.size(), 2u);
}

// Each language's connection object reaches the printer through its own
// library once it has that library's handle, and refuses to open without one.
TEST(TDevNewPrt, ConnectionObjectOfEachLanguageTalksThroughItsLibrary) {
    struct Row {
        int code;
        IoLibrary lib;
    };
    // Each row gets a fresh fixture, so printer traffic and connection counts start at zero.
    const Row rows[] = {{0, IoLibrary::Esc}, {1, IoLibrary::Tspl}, {3, IoLibrary::Cpcl}};
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE("row " + std::to_string(i) + ": language " + std::to_string(r.code));
        ChannelFixture f;
        auto printer = f.attach("USB", withSerial("S7"));
        TDevNewPrt holder(f.channel);
        holder.SelectLanguage(r.code);
        TDevBasePrt& c = holder.connection();
        // Before SetHandle the object refuses to open, and the printer records no connection.
        EXPECT_EQ(c.PortOpen("USB"), prt::kNoHandle) << "no handle yet";
        EXPECT_EQ(printer->connections(), 0u);

        f.channel.setLanguage(r.code);
        ASSERT_EQ(f.channel.LangCreate("Kittiwake"), 0);
        ASSERT_EQ(f.channel.languageLibrary(), r.lib);
        // After SetHandle, open, write, read and close all go through the handle of this
        // language's library.
        c.SetHandle(f.channel.LangHandle());
        ASSERT_EQ(c.PortOpen("USB"), 0);
        const std::string query = "ZZZGETSN\r\n";
        EXPECT_EQ(c.WriteData(reinterpret_cast<const std::uint8_t*>(query.data()), query.size()), 0);
        EXPECT_EQ(printer->traffic().received(), query);
        std::uint8_t b[16];
        std::size_t n = 0;
        EXPECT_EQ(c.ReadData(b, sizeof b, &n), 0);
        EXPECT_EQ(text(b, n), "S7\r\n");
        EXPECT_EQ(c.PortClose(), 0);
        EXPECT_EQ(c.WriteData(b, 1), prt::kNotOpen);
    }
}

}  // namespace
}  // namespace zarvo
