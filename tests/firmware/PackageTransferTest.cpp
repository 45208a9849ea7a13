// Firmware packages: the section walk and its checks, the one transfer with
// both ways of reading the header status against in-memory printers, the
// batch worker's endings and the package window's logic with its messages.
#include <gtest/gtest.h>

#include "FirmwareFixtures.h"
#include "catalogue/ModelNames.h"
#include "downloads/DownloadsBench.h"
#include "firmware/FirmwarePackage.h"
#include "firmware/PackageDownload.h"
#include "firmware/PackageTransfer.h"
#include "firmware/TUpdateFWThread.h"
#include "sim/FaultPlan.h"

#include <map>

using namespace zarvo;
using namespace zarvo::models;
using zarvo::test::Bytes;
using zarvo::test::DownloadsBench;
using zarvo::test::PackageOf;
using zarvo::test::PackageSectionBytes;

namespace {

// Records the size of every write and passes it on.
class CountingLink : public PackageLink {
public:
    // Holds a reference to the wrapped link, which must outlive it.
    explicit CountingLink(PackageLink& inner) : inner_(inner) {}
    int write(const std::uint8_t* b, std::size_t n) override {
        // Sizes are recorded before the inner write, so a failing write is still counted.
        writes.push_back(n);
        return inner_.write(b, n);
    }
    int read(std::uint8_t* b, std::size_t n, std::size_t* got) override {
        ++reads;
        return inner_.read(b, n, got);
    }
    // Tests check that each transfer closes its link exactly once, whatever its ending.
    void close() override {
        ++closes;
        inner_.close();
    }
    std::vector<std::size_t> writes;
    int reads = 0, closes = 0;

private:
    PackageLink& inner_;
};

std::string stored(sim::SimulatedPrinter& p) {
    auto lock = p.lock();
    const auto* f = p.files().find("firmware", "package");
    return f ? f->bytes : std::string("<none>");
}

std::string str(const Bytes& b) { return std::string(b.begin(), b.end()); }

// Steps a transfer to its end, advancing the manual clock by each delay.
StepOutcome drive(PackageTransfer& t, ManualClock& clock) {
    // Each outcome carries the delay before the next step; advancing the manual clock by it makes
    // waits cost no real time while still adding up, which the minimum-time checks rely on.
    StepOutcome o = t.step();
    while (!o.ended()) {
        clock.advanceMs(o.delay.count());
        o = t.step();
    }
    return o;
}

}  // namespace

// Invalid packages have no sections and no steps, so nothing of them would be sent; the section in
// validity() counts from 1, with 0 for an empty file.
TEST(FirmwarePackage, SectionsCountsAndChecks) {
    struct Row {
        int i;
        Bytes bytes;
        PackageProblem problem;
        int section;
        std::size_t sections, pieces, steps;
    };
    // A complete 100-byte section followed by 40 stray bytes: too few for a second header, so
    // section 2 is reported as truncated.
    Bytes trailing = PackageOf({100});
    trailing.insert(trailing.end(), 40, 0xEE);
    // One data byte short of the stated size.
    Bytes pastEnd = PackageOf({100});
    pastEnd.pop_back();
    // Zero data bytes but a stated size of 2^32 - 1; an end offset kept in 32 bits would wrap, 76
    // + (2^32 - 1) becoming 75, which lies inside the 76-byte file.
    Bytes huge = PackageSectionBytes(0);
    huge[4] = huge[5] = huge[6] = 0xFF;
    huge[7] = 0xFF;  // S = 2^32 - 1: must not wrap
    // Expected steps match the writes of a transfer: per section one header, then its data in
    // pieces of up to 1024 bytes, e.g. 1500 + 100 gives 76, 1024, 476, 76, 100, five steps.
    // Expected pieces match the whole file cut into 1024-byte pieces, rounded up: 2048 + 76 = 2124
    // gives 3, while 1500 + 76 + 100 + 76 = 1752 gives 2.
    const Row rows[] = {
        {1, PackageOf({2048}), PackageProblem::None, 0, 1, 3, 3},
        {2, PackageOf({1500, 100}), PackageProblem::None, 0, 2, 2, 5},
        {3, PackageOf({3000}), PackageProblem::None, 0, 1, 4, 4},
        {4, PackageOf({0}), PackageProblem::None, 0, 1, 1, 1},
        {5, Bytes(50, 1), PackageProblem::TruncatedHeader, 1, 0, 1, 0},
        {6, pastEnd, PackageProblem::DataPastEnd, 1, 0, 1, 0},
        {7, trailing, PackageProblem::TruncatedHeader, 2, 0, 1, 0},
        {8, Bytes{}, PackageProblem::Empty, 0, 0, 0, 0},
        {9, huge, PackageProblem::DataPastEnd, 1, 0, 1, 0},
    };
    for (const Row& r : rows) {
        const FirmwarePackage p = FirmwarePackage::parse(r.bytes);
        EXPECT_EQ(p.validity().problem, r.problem) << "i:" << r.i;
        EXPECT_EQ(p.validity().section, r.section) << "i:" << r.i;
        EXPECT_EQ(p.sections().size(), r.sections) << "i:" << r.i;
        EXPECT_EQ(p.pieceCount(), r.pieces) << "i:" << r.i;
        EXPECT_EQ(p.stepCount(), r.steps) << "i:" << r.i;
    }
    // Header texts end at the first byte <= 0x20 and never run past 32 bytes.
    Bytes s = PackageSectionBytes(4, 77, "", "", 0);
    // The name fills all 32 bytes with no end byte, so exactly 32 are taken and none of the
    // version at offset 44.
    for (int i = 0; i < 32; ++i) s[12 + i] = 'N';
    for (int i = 0; i < 32; ++i) s[44 + i] = 'V';
    // The space at the fourth version byte ends the version after "VVV".
    s[44 + 3] = ' ';
    const FirmwarePackage p = FirmwarePackage::parse(s);
    ASSERT_EQ(p.sections().size(), 1u);
    EXPECT_EQ(p.sections()[0].fileName, std::string(32, 'N'));
    EXPECT_EQ(p.sections()[0].version, "VVV");
    EXPECT_EQ(p.sections()[0].type, 77u);
    EXPECT_EQ(p.sections()[0].size, 4u);
    // One byte over the limit is reported as TooBig, even though its content is plain zeros.
    EXPECT_EQ(FirmwarePackage::parse(Bytes(kMaxFirmwareFileBytes + 1, 0)).validity().problem, PackageProblem::TooBig);
}

TEST(PackageTransfer, WritesAndEndingsAgainstThePrinter) {
    struct Row {
        int i;
        Bytes package;
        std::string faults;
        HeaderStatusReading reading;
        // The first write is the command itself and is left out of this list.
        std::vector<std::size_t> writes;  // after do "dfu"
        PackageEnding ending;
        std::string key;  // the window's message key
        std::int64_t minMs = 0;
        bool keep = true;  // the printer keeps the package's bytes
    };
    using K = PackageEnding::Kind;
    // With the same silent fault, only the five-times reading must take at least 700 ms of clock
    // time.
    const auto once = HeaderStatusReading::Once, five = HeaderStatusReading::FiveTimes;
    // Section 0 in an ending stands for the result wait after all data. A Refused code is the
    // status the simulated printer was set to answer; a flash of 30000 ms still succeeds, while a
    // late or missing result ends as NoAnswer after at least 100000 ms.
    const Row rows[] = {
        {1, PackageOf({2048}), "", five, {76, 1024, 1024}, {K::Success, 0, 0}, "_DownloadSuccess"},
        {2, PackageOf({1500, 100}), "", once, {76, 1024, 476, 76, 100}, {K::Success, 0, 0}, "_DownloadSuccess"},
        {3, PackageOf({3000}), "", five, {76, 1024, 1024, 952}, {K::Success, 0, 0}, "_DownloadSuccess"},
        {4, PackageOf({0, 10}), "", five, {76, 76, 10}, {K::Success, 0, 0}, "_DownloadSuccess"},
        {5, PackageOf({100}), "pkgstatus=3", once, {76}, {K::Refused, 3, 1}, "FormGDL_err_Crc"},
        {6,
         PackageOf({100, 100}),
         "pkgstatus=4,pkgat=2",
         five,
         {76, 100, 76},
         {K::Refused, 4, 2},
         "FormGDL_err_Storage "},
        {7, PackageOf({100}), "pkgstatus=9", five, {76}, {K::Refused, 9, 1}, "FormGDL_ErrIO"},
        {8, PackageOf({100}), "pkgsilentat=1", once, {76}, {K::NoAnswer, 0, 1}, "_Err_ReadData"},
        {9, PackageOf({100}), "pkgsilentat=1", five, {76}, {K::NoAnswer, 0, 1}, "_Err_ReadData", 700},
        {10, PackageOf({100, 100}), "pkgdropat=2", five, {76, 100, 76}, {K::ReadFailed, 0, 2}, "FormGDL_ErrIO"},
        {11, PackageOf({100}), "pkgflash=30000", once, {76, 100}, {K::Success, 0, 0}, "_DownloadSuccess", 30000},
        {12, PackageOf({100}), "pkgresultlate=1", once, {76, 100}, {K::NoAnswer, 0, 0}, "_Err_ReadData", 100000},
        {13, PackageOf({100}), "pkgnoresult=1", five, {76, 100}, {K::NoAnswer, 0, 0}, "_Err_ReadData", 100000},
        {14, PackageOf({100}), "pkgresult=5", five, {76, 100}, {K::Refused, 5, 0}, "FormGDL_err_StorageCheck"},
        // Not keeping the bytes changes nothing the host sees.
        {15, PackageOf({1500, 100}), "", once, {76, 1024, 476, 76, 100}, {K::Success, 0, 0}, "_DownloadSuccess", 0,
         false},
    };
    for (const Row& r : rows) {
        // Fault keys are appended to the base setup after a comma.
        DownloadsBench b(kZL428K, "tspl" + (r.faults.empty() ? "" : "," + r.faults));
        // Whether the simulator keeps the received package; row 15 shows the host's writes and
        // ending are the same either way.
        b.printer->files().keepFirmware = r.keep;
        // The channel is opened here; the transfer closes it through the link.
        ASSERT_TRUE(b.ctx.printerChannel.OpenWithMessage()) << "i:" << r.i;
        ChannelPackageLink channel(b.ctx.printerChannel);
        CountingLink link(channel);
        // The result of DoCommand("dfu") is what goes out as the first write.
        PackageTransfer t(r.package, b.ctx.keyValue.DoCommand("dfu"), link, r.reading);
        const std::int64_t start = b.clock.monotonicMs();
        const StepOutcome o = drive(t, b.clock);
        ASSERT_FALSE(link.writes.empty()) << "i:" << r.i;
        EXPECT_EQ(std::vector<std::size_t>(link.writes.begin() + 1, link.writes.end()), r.writes) << "i:" << r.i;
        PackageEnding want = r.ending;
        // A lost connection's code comes from the library, so only its kind and section are
        // compared, and the code is then required to be nonzero.
        if (want.kind == K::ReadFailed) want.code = t.ending().code;  // the library's code for a lost connection
        EXPECT_EQ(t.ending(), want) << "i:" << r.i;
        if (want.kind == K::ReadFailed) {
            EXPECT_NE(t.ending().code, 0) << "i:" << r.i << " (a lost connection)";
        }
        EXPECT_EQ(o.messageKey, r.key) << "i:" << r.i;
        EXPECT_EQ(link.closes, 1) << "i:" << r.i;
        // Clock time covered by the transfer's delays, at least the row's minimum.
        EXPECT_GE(b.clock.monotonicMs() - start, r.minMs) << "i:" << r.i;
        EXPECT_EQ(t.step().kind, o.kind) << "i:" << r.i << " (the ending stays)";
        // Stored bytes are checked only for finished transfers; without keeping, the simulator
        // holds an empty file.
        if (o.kind == StepOutcome::Kind::Finished) {
            EXPECT_EQ(stored(*b.printer), r.keep ? str(r.package) : "") << "i:" << r.i;
        }
        // Status 9 gets the generic I/O key; the code shows only in the detail.
        if (r.i == 7) {
            EXPECT_EQ(o.detail, ":9");
        }
    }
}

// Package data may begin like a key/value command or hold lone control
// bytes: the printer in package mode takes them as data, never as commands.
TEST(PackageTransfer, DataThatLooksLikeCommandsIsData) {
    // The first section's data is a command text with control bytes, the second a plain section,
    // so the transfer must go on past the command-like data.
    DownloadsBench b(kZL428K, "tspl");
    const std::string command =
        std::string("\x1B\x1C\x26\x20\x56\x31\x20", 7) + "setval \"density\" \"15\"\r\n\x05\x1B";
    Bytes pkg = PackageSectionBytes(static_cast<std::uint32_t>(command.size()));
    std::copy(command.begin(), command.end(), pkg.begin() + 76);
    const Bytes second = PackageSectionBytes(10, 2, "b", "V", 3);
    pkg.insert(pkg.end(), second.begin(), second.end());
    ASSERT_TRUE(FirmwarePackage::parse(pkg).valid());
    // Density is read before and after: a command taken from the data would have changed it.
    const std::string densityBefore = b.printer->setting("density");
    ASSERT_TRUE(b.ctx.printerChannel.OpenWithMessage());
    ChannelPackageLink link(b.ctx.printerChannel);
    PackageTransfer t(pkg, b.ctx.keyValue.DoCommand("dfu"), link, HeaderStatusReading::FiveTimes);
    EXPECT_EQ(drive(t, b.clock).kind, StepOutcome::Kind::Finished);
    EXPECT_EQ(stored(*b.printer), str(pkg));
    EXPECT_EQ(b.printer->setting("density"), densityBefore);
    // Nothing was left over as unknown input, so all bytes were taken as package data.
    EXPECT_TRUE(b.printer->unknownBytes().empty());
}

// A package that fails its check ends on the first step before any write, not even the command,
// yet its link is still closed.
TEST(PackageTransfer, BadPackageAndStopSendNothingFurther) {
    DownloadsBench b(kZL428K, "tspl");
    ChannelPackageLink channel(b.ctx.printerChannel);
    ASSERT_TRUE(b.ctx.printerChannel.OpenWithMessage());
    Bytes bad = PackageOf({100});
    bad.resize(bad.size() - 1);
    CountingLink link(channel);
    PackageTransfer t(bad, b.ctx.keyValue.DoCommand("dfu"), link, HeaderStatusReading::Once);
    const StepOutcome o = t.step();
    EXPECT_EQ(o.kind, StepOutcome::Kind::Failed);
    EXPECT_EQ(o.messageKey, "FormFirmware_Err_Data");
    EXPECT_TRUE(link.writes.empty());
    EXPECT_EQ(link.closes, 1);

    // Stop in every phase: after do "dfu", while the status is awaited, inside the data, in the result wait.
    for (int stepsBefore : {1, 2, 4, 6}) {
        // Each round reopens the channel because the previous transfer closed it, and advances the
        // clock by each step's delay to reach the phase; after stop() the next step reports
        // Stopped, writes nothing more and leaves the port closed.
        ASSERT_TRUE(b.ctx.printerChannel.OpenWithMessage());
        const Bytes pkg = PackageOf({3000});
        CountingLink l(channel);
        PackageTransfer s(pkg, b.ctx.keyValue.DoCommand("dfu"), l, HeaderStatusReading::FiveTimes);
        for (int k = 0; k < stepsBefore; ++k) b.clock.advanceMs(s.step().delay.count());
        const auto writes = l.writes.size();
        s.stop();
        EXPECT_EQ(s.step().kind, StepOutcome::Kind::Stopped) << stepsBefore;
        EXPECT_EQ(l.writes.size(), writes) << stepsBefore;
        EXPECT_EQ(l.closes, 1) << stepsBefore;
        EXPECT_TRUE(b.portClosed()) << stepsBefore;
    }
}

namespace {

// Passes every call on and counts what happens to handles.
class HandleCounter : public PrinterLibrary {
public:
    // Forwards every call to the wrapped library; live and open let the test see that the worker's
    // own handle is released on every ending.
    explicit HandleCounter(PrinterLibrary& inner) : in_(inner) {}
    int PrinterCreator(IoLibrary l, PrinterHandle* h, const std::string& m) override {
        const int r = in_.PrinterCreator(l, h, m);
        if (r == 0) ++live;
        return r;
    }
    int PrinterDestroy(IoLibrary l, PrinterHandle* h) override {
        // Counted down whatever the inner destroy returns.
        --live;
        return in_.PrinterDestroy(l, h);
    }
    int PortOpen(IoLibrary l, PrinterHandle h, const std::string& p) override {
        const int r = in_.PortOpen(l, h, p);
        if (r == 0) ++open;
        return r;
    }
    int PortClose(IoLibrary l, PrinterHandle h) override {
        open = 0;
        return in_.PortClose(l, h);
    }
    int WriteData(IoLibrary l, PrinterHandle h, const std::uint8_t* d, std::size_t n) override {
        return in_.WriteData(l, h, d, n);
    }
    int ReadData(IoLibrary l, PrinterHandle h, std::uint8_t* b, std::size_t n, std::size_t* c) override {
        return in_.ReadData(l, h, b, n, c);
    }
    int ReadDataEOF(IoLibrary l, PrinterHandle h, std::uint8_t* b, int r, std::size_t m, std::uint8_t u, std::uint8_t t,
                    std::size_t* c) override {
        return in_.ReadDataEOF(l, h, b, r, m, u, t, c);
    }
    int GetVidPid(char* b, std::size_t n) override { return in_.GetVidPid(b, n); }
    int TSPL_GetSN(PrinterHandle h, char* b, std::size_t n) override { return in_.TSPL_GetSN(h, b, n); }
    int DevInfo_UsbDevCount() override { return in_.DevInfo_UsbDevCount(); }
    int DevInfo_UsbDevInfo_VidPid(int i, std::string* d, std::size_t* l, std::uint8_t* id, std::size_t n) override {
        return in_.DevInfo_UsbDevInfo_VidPid(i, d, l, id, n);
    }
    int live = 0, open = 0;

private:
    PrinterLibrary& in_;
};

// Keeps status, failure and ending events in order and the last progress text per row.
struct RecordingObserver : UpdateObserver {
    void rowStatus(int row, const std::string& key) override {
        events.push_back(std::to_string(row) + " status " + key);
    }
    void rowProgress(int row, const std::string& text) override { progress[row] = text; }
    void rowFailed(int row, const std::string& name, const std::string& ip) override {
        events.push_back(std::to_string(row) + " failed " + name + " " + ip);
    }
    void rowEnded(int row, bool ok) override { events.push_back(std::to_string(row) + (ok ? " ok" : " fail")); }
    std::vector<std::string> events;
    std::map<int, std::string> progress;
};

}  // namespace

TEST(TUpdateFWThread, RowsEndingsAndTheHandleInEveryEnding) {
    struct Row {
        int i;
        std::string faults;
        bool ok;
        std::string progress;  // the progress column at the end
    };
    const Bytes pkg = PackageOf({2048});
    // A flash of 30000 ms still ends well while one of 100000 ms ends in a read failure, so the
    // worker's result wait runs out between the two.
    const Row rows[] = {
        {1, "", true, "2 of 3"},
        {2, "pkgstatus=3", false, "CRC"},
        {3, "pkgstatus=4", false, "Storing"},
        {4, "pkgsilentat=1", false, "Cannot read data"},
        {5, "pkgdropat=1", false, "Download failed"},
        {6, "pkgflash=30000", true, "2 of 3"},
        {7, "pkgflash=100000", false, "Cannot read data"},
        {8, "pkgresult=5", false, "stored firmware"},
        {9, "unreachable", false, "Cannot open the port:"},
    };
    for (const Row& r : rows) {
        // "unreachable" is no simulator key, so it is left out of the setup; that row instead
        // targets an address the bench does not serve.
        DownloadsBench b(kZL428K, r.faults == "unreachable" || r.faults.empty() ? "tspl" : "tspl," + r.faults, 1,
                         {"p", "-EN"});
        const std::string ip = r.faults == "unreachable" ? "127.0.0.9:9100" : "127.0.0.1:9100";
        // Wraps the fixture's printer library and makes it the channel's library, so the worker's
        // handles pass through the counter.
        HandleCounter counter(*b.f.printers);
        b.ctx.printerChannel.setLibrary(&counter);
        RecordingObserver obs;
        auto bytes = std::make_shared<const Bytes>(pkg);
        // Row 3, the address and the name "P<i>" are what the failure event reports.
        TUpdateFWThread w(b.ctx.printerChannel, b.ctx.keyValue, b.clock, bytes, {3, ip, "P" + std::to_string(r.i)},
                          obs);
        // run() works on the calling thread, so the events are complete once it returns.
        w.run();
        ASSERT_FALSE(obs.events.empty()) << "i:" << r.i;
        EXPECT_EQ(obs.events.back(), r.ok ? "3 ok" : "3 fail") << "i:" << r.i;
        // The failure event with name and address appears once, and only for failing rows.
        const bool failedRow =
            std::count(obs.events.begin(), obs.events.end(), "3 failed P" + std::to_string(r.i) + " " + ip) == 1;
        EXPECT_EQ(failedRow, !r.ok) << "i:" << r.i;
        EXPECT_NE(obs.progress[3].find(r.progress), std::string::npos) << "i:" << r.i << " " << obs.progress[3];
        // The worker's own handle is gone: no handle of the library is open or alive.
        EXPECT_EQ(counter.live, 0) << "i:" << r.i;
        EXPECT_EQ(counter.open, 0) << "i:" << r.i;
        // The channel's own connection was never touched.
        EXPECT_TRUE(b.f.ui.boxes.empty()) << "i:" << r.i;
    }
}

// The same two-section file runs on each row; the notice icon is Information only for a finished
// transfer.
TEST(PackageDownload, ChooseStartAndEndingMessages) {
    struct Row {
        int i;
        const char* model;
        std::string faults;
        std::string message;  // of the ending
    };
    const Row rows[] = {
        {1, kZL428K, "", "Download completed"},
        {2, kZL425K, "", "Download completed\n"},  // restart model: msgRP follows on a new line
        {3, kZL428K, "pkgstatus=4", "Storing the firmware failed\nThe printer may remain"},
        {4, kZL428K, "pkgsilentat=1", "Cannot read data\n"},
    };
    for (const Row& r : rows) {
        DownloadsBench b(r.model, r.faults.empty() ? "tspl" : "tspl," + r.faults, 1, {"p", "-EN"});
        const bool restart = r.model == std::string(kZL425K);
        PackageDownload d(b.ctx.printerChannel, b.ctx.keyValue, restart);
        const std::string path = b.path("fw.pkg", str(PackageOf({1500, 100})));
        // choose() gives no problem text for a good file and loads its sections.
        EXPECT_FALSE(d.choose(path)) << "i:" << r.i;
        EXPECT_EQ(d.package().sections().size(), 2u);
        std::string message;
        PackageTransfer* t = d.start(path, &message);
        ASSERT_NE(t, nullptr) << "i:" << r.i << " " << message;
        const StepOutcome o = drive(*t, b.clock);
        // Turns the outcome into the text and icon the window shows.
        const PackageNotice n = d.endingNotice(o);
        EXPECT_NE(n.text.find(r.message), std::string::npos) << "i:" << r.i << " " << n.text;
        EXPECT_EQ(n.icon, o.kind == StepOutcome::Kind::Finished ? MsgIcon::Information : MsgIcon::Error);
        if (restart) {
            EXPECT_EQ(n.text, b.ctx.Text("_DownloadSuccess") + "\n" + b.ctx.Text("msgRP"));
        }
        EXPECT_TRUE(b.portClosed()) << "i:" << r.i;
        EXPECT_EQ(d.progressText().empty(), false);
    }
    // Bad files are refused when chosen and at the start, nothing sent.
    DownloadsBench b(kZL428K, "tspl", 1, {"p", "-EN"});
    PackageDownload d(b.ctx.printerChannel, b.ctx.keyValue, false);
    Bytes truncated = PackageOf({100});
    // Keeps the header and 60 of the 100 stated data bytes, so section 1 runs past the end.
    truncated.resize(60 + 76);
    struct Bad {
        std::string name, bytes, text;
    } bads[] = {{"empty.pkg", "", "The firmware file is empty."},
                {"cut.pkg", str(truncated),
                 "This is no valid firmware package: the data of section 1 runs past the end of the file."}};
    for (const Bad& bad : bads) {
        const std::string path = b.path(bad.name, bad.bytes);
        const auto problem = d.choose(path);
        ASSERT_TRUE(problem) << bad.name;
        EXPECT_EQ(*problem, bad.text);
        std::string message;
        EXPECT_EQ(d.start(path, &message), nullptr);
        EXPECT_EQ(message, *problem);
    }
    std::string message;
    // A path that does not exist gives the file-not-found text.
    EXPECT_EQ(d.start(b.path("x", "") + ".missing", &message), nullptr);
    EXPECT_EQ(message, b.ctx.Text("_Err_FileNotExist"));
    // The command journal must not end with "do dfu": refused files never reach the printer.
    EXPECT_TRUE(b.journalFrom(0).empty() || b.journalFrom(0).back() != "do dfu");
}

// Codes 1 to 6 each have a text; 0 and 7 give an empty key. Code 4's key ends in a space and must
// be looked up with it.
TEST(PackageStatusTexts, EveryCodeHasItsTextAndTheKeyWithASpaceIsFound) {
    DownloadsBench b(kZL428K, "tspl", 1, {"p", "-EN"});
    for (int code = 1; code <= 6; ++code) {
        const std::string key = PackageStatusKey(code);
        EXPECT_FALSE(b.ctx.Text(key).empty()) << code << " " << key;
    }
    EXPECT_EQ(PackageStatusKey(4), "FormGDL_err_Storage ");
    EXPECT_TRUE(PackageStatusKey(0).empty());
    EXPECT_TRUE(PackageStatusKey(7).empty());
}

// Parses every package fault key of the simulator setup, then checks that an invalid value fails
// and that the error names its key.
TEST(PackageSimulatorSetup, FaultKeysParseAndBadValuesAreNamed) {
    std::string error;
    auto ok = sim::PrinterSetup::parse(
        "tspl,pkgstatus=4,pkgat=2,pkgsilentat=3,pkgdropat=5,pkgresult=6,pkgflash=10,"
        "pkgquiet=20,pkgresultlate=1,pkgnoresult=1",
        &error);
    ASSERT_TRUE(ok) << error;
    const sim::FaultPlan& f = ok->faults;
    EXPECT_EQ(std::vector<int>({f.packageStatus, f.packageStatusAt, f.packageSilentAt, f.packageDropAt, f.packageResult,
                                f.packageFlashMs, f.packageQuietMs}),
              std::vector<int>({4, 2, 3, 5, 6, 10, 20}));
    EXPECT_TRUE(f.packageResultLate && f.packageNoResult);
    // Rejected values: 256 as a status, 0 as a section, x as a time.
    for (const char* bad : {"pkgstatus=256", "pkgat=0", "pkgflash=x"}) {
        error.clear();
        EXPECT_FALSE(sim::PrinterSetup::parse(std::string("tspl,") + bad, &error)) << bad;
        EXPECT_NE(error.find(std::string(bad).substr(0, std::string(bad).find('='))), std::string::npos) << error;
    }
}
