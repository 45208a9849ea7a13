// The printer information against in-memory printers: every route with its
// exact traffic and the texts it yields, the failures, and the port closed
// after every path.
#include <gtest/gtest.h>

#include "DiagnosticsBench.h"
#include "diagnostics/PrinterInformation.h"

using namespace zarvo;
using namespace std::chrono;
using zarvo::test::DiagnosticsBench;
using Journal = std::vector<std::string>;

namespace {

// A failed read shows as "<fail>", so an expected column can hold either the text or the failure.
std::string shown(const ShownText& t) { return t ? *t : "<fail>"; }

// Three outcomes are kept apart here: a date row that was not read ("<not read>"), a decoded date
// printed as YYYY-MM-DD, and a production time kept as raw text, such as "20240315". A result with
// neither a date nor text shows "<fail>".
std::string dateShown(const std::optional<ProductionDate>& d) {
    if (!d) return "<not read>";
    if (d->date) {
        // Sixteen characters hold the ten of YYYY-MM-DD plus the terminator.
        char text[16];
        std::snprintf(text, sizeof text, "%04d-%02u-%02u", int(d->date->year()), unsigned(d->date->month()),
                      unsigned(d->date->day()));
        return text;
    }
    return d->text ? *d->text : "<fail>";
}

// Holds one Read: its result, the printer traffic it alone caused, and whether the port was closed
// afterwards.
struct InfoRun {
    PrinterInformationResult result;
    Journal journal;
    bool closed = false;
};

// Starts from the rows the window would show for the model. `produceDate`, when set, overrides
// only whether the date row is read, so models whose window hides the date can still test the
// serial routes.
InfoRun read(DiagnosticsBench& b, std::optional<bool> produceDate = std::nullopt) {
    PrinterInformation info(b.diagnostics());
    InformationRows rows = info.rows();
    if (produceDate) rows.produceDate = *produceDate;
    // The journal size is taken before Read, so any traffic the bench logged while starting is
    // left out of the comparison.
    const std::size_t before = b.journalSize();
    InfoRun run;
    run.result = info.Read(rows);
    run.journal = b.journalFrom(before);
    // Checked after Read returns: a write that returns non-zero means the channel is no longer
    // open.
    run.closed = b.portClosed();
    return run;
}

}  // namespace

// Table of every read route, each with its model and printer setup. The journal column is the
// exact command sequence, in order, so an extra, missing or reordered query fails the row.
TEST(Information, EveryRouteSendsItsQueriesAndShowsItsText) {
    // Returns a tweak that sets the printer's reply to the "get_counter heat" action to the given
    // text, which is used to test counters that come back as text.
    auto counterText = [](std::string text) {
        return [text](sim::PrinterProfile& p) { p.actionReplies["get_counter heat"] = text; };
    };
    struct Row {
        int number;
        const char* what;
        const char* model;
        const char* setup;
        std::function<void(sim::PrinterProfile&)> tweak;
        std::optional<bool> produceDate;  // rows of the window unless set
        Journal journal;
        const char* date;
        const char* length;
        const char* version;
    } rows[] = {
        {1,
         "factory time, mileage in inches, version",
         "Zarvo ZL-420T",
         "tspl-flavour1",
         {},
         std::nullopt,
         {"getval factory_produce_time", "getval version", "getval mileage", "getval version"},
         "20240315",
         "31.34m",
         "1.2.7"},
        {2,
         "factory time written raw",
         "Zarvo ZL-430Z",
         "two-language",
         {},
         std::nullopt,
         {"getval factory_produce_time", "getval version", "getval mileage", "getval version"},
         "20240315",
         "31.34m",
         "1.0.5"},
        {3,
         "serial by key/value, counter with two decimals",
         "Zarvo ZL-425K",
         "flavour2",
         {},
         true,
         {"getval serial_no", "getval version", "getval get_counter heat", "getval version"},
         "2020-06-08",
         "123.46m",
         "2.1.0"},
        {4,
         "serial by the library, journey in mm, 3-byte version",
         "Zarvo ZL-400G",
         "raw-query",
         {},
         true,
         {"line ZZZGETSN", "line ZZZGETJOURNEY", "line ZZZGETVERSION"},
         "2025-06-02",
         "10 (m)",
         "V 1.4.2"},
        {5,
         "alternative serial scheme, journey x3, 4-byte version",
         "Zarvo ZL-300T",
         "version4",
         {},
         true,
         {"line ZZZGETSN", "line ZZZGETJOURNEY", "line ZZZGETVERSION"},
         "2025-06-02",
         "30 (m)",
         "V 1.2.3.Beta5"},
        {6,
         "portable under flavour 2: counter read with do",
         "Zarvo ZM-220",
         "portable",
         {},
         std::nullopt,
         {"getval printer_version", "do get_counter heat", "getval printer_version"},
         "<not read>",
         "52.34m",
         "2.0.3"},
        {7,
         "portable under flavour 1: mileage in thousandths",
         "Zarvo ZM-220",
         "portable,set.printer_version=1.0.9",
         {},
         std::nullopt,
         {"getval printer_version", "getval mileage", "getval printer_version"},
         "<not read>",
         "52.34m",
         "1.0.9"},
        {8,
         "counter as text",
         "Zarvo ZM-240",
         "portable",
         counterText("12.5"),
         std::nullopt,
         {"getval printer_version", "do get_counter heat", "line ZZZGETVERSION"},
         "<not read>",
         "12.5m",
         "V 2.1.0"},
        {9,
         "counter text in thousandths, version with a wait",
         "Zarvo ZM-250W",
         "portable",
         counterText("52340"),
         std::nullopt,
         {"getval printer_version", "do get_counter heat", "getval printer_version"},
         "<not read>",
         "52.34m",
         "2.0.3"},
        {10,
         "features: serial by key/value, version with a wait",
         "Zarvo ZL-330S",
         "tspl-flavour1,model=Zarvo ZL-330S",
         {},
         true,
         {"getval serial_no", "line ZZZGETJOURNEY", "getval printer_version"},
         "2020-06-08",
         "3.702 (m)",
         "1.2.7"},
    };
    // A new bench per row means no channel state or journal carries over between routes. Each row
    // also checks that the port ends closed and that no message box was raised.
    for (const Row& r : rows) {
        DiagnosticsBench b(r.model, r.setup, r.tweak);
        const InfoRun run = read(b, r.produceDate);
        const std::string at = "row " + std::to_string(r.number) + " (" + r.what + ")";
        EXPECT_TRUE(run.result.opened) << at;
        EXPECT_EQ(run.journal, r.journal) << at;
        EXPECT_EQ(dateShown(run.result.produceDate), r.date) << at;
        EXPECT_EQ(shown(run.result.printLength), r.length) << at;
        // The version result is read through a second optional, so a missing one stops the row
        // here rather than dereferencing it.
        ASSERT_TRUE(run.result.firmwareVersion) << at;
        EXPECT_EQ(shown(*run.result.firmwareVersion), r.version) << at;
        EXPECT_TRUE(run.closed) << at;
        EXPECT_TRUE(b.f.ui.boxes.empty()) << at;
    }
}

// All rows use the same model with flavour-1 setups. A failure fills only its own column with
// "<fail>", and the window still counts as opened, closes the port and raises no box.
TEST(Information, FailuresShowTheReadErrorInTheirRowsAndCloseThePort) {
    struct Row {
        int number;
        const char* what;
        const char* setup;
        const char* date;
        const char* length;
        const char* version;
    } rows[] = {
        {1, "silent", "tspl-flavour1,silent=1", "<fail>", "<fail>", "<fail>"},
        // The printer answers the first query, then goes away in the second.
        {2, "dropped after 60 bytes", "tspl-flavour1,drop=60", "20240315", "<fail>", "<fail>"},
        // Every answer comes after the window has finished: none is taken for another.
        {3, "slow", "tspl-flavour1,delay=5000", "<fail>", "<fail>", "<fail>"},
        {4, "production time of 7 characters, counter not a number",
         "tspl-flavour1,producetime=2024031,set.mileage=12a", "<fail>", "<fail>", "1.2.7"},
    };
    for (const Row& r : rows) {
        DiagnosticsBench b("Zarvo ZL-420T", r.setup);
        const InfoRun run = read(b);
        const std::string at = "row " + std::to_string(r.number) + " (" + r.what + ")";
        EXPECT_TRUE(run.result.opened) << at;
        EXPECT_EQ(dateShown(run.result.produceDate), r.date) << at;
        EXPECT_EQ(shown(run.result.printLength), r.length) << at;
        ASSERT_TRUE(run.result.firmwareVersion) << at;
        EXPECT_EQ(shown(*run.result.firmwareVersion), r.version) << at;
        EXPECT_TRUE(run.closed) << at;
        EXPECT_TRUE(b.f.ui.boxes.empty()) << at;
    }
}

// Raw replies of the wrong length fail only their own field, and a serial without a readable date
// fails only the date. Row 4's version shows that extra version bytes are not read.
TEST(Information, RawRepliesOfTheWrongLengthAndSerialsWithoutADate) {
    struct Row {
        int number;
        const char* setup;
        const char* date;
        const char* length;
        const char* version;
    } rows[] = {
        {1, "raw-query,journeybytes=3,version=0102", "2025-06-02", "<fail>", "<fail>"},
        {2, "raw-query,journeybytes=1,version=none", "2025-06-02", "<fail>", "<fail>"},
        {3, "raw-query,journeybytes=0,sn=XXXXX5230001", "<fail>", "<fail>", "V 1.4.2"},
        // Five bytes: only the three asked for are read.
        {4, "raw-query,version=0102030405,sn=ZG4", "<fail>", "10 (m)", "V 1.2.3"},
        // Longer answers than asked for: only the bytes asked for are read.
        {5, "raw-query,oversize=40", "2025-06-02", "10 (m)", "V 1.4.2"},
    };
    for (const Row& r : rows) {
        DiagnosticsBench b("Zarvo ZL-400G", r.setup);
        // The date row is forced on so the serial is queried and decoded in every row.
        const InfoRun run = read(b, true);
        const std::string at = "row " + std::to_string(r.number) + " (" + r.setup + ")";
        EXPECT_EQ(dateShown(run.result.produceDate), r.date) << at;
        EXPECT_EQ(shown(run.result.printLength), r.length) << at;
        EXPECT_EQ(shown(*run.result.firmwareVersion), r.version) << at;
        EXPECT_TRUE(run.closed) << at;
    }
}

// When the port fails to open, Read reports not opened, sends nothing, raises exactly one error
// box and still leaves the channel closed.
TEST(Information, APortThatDoesNotOpenIsTheOnlyBox) {
    DiagnosticsBench b("Zarvo ZL-420T", "tspl-flavour1");
    b.f.printers->failOpen(DiagnosticsBench::kPort, 3);
    const InfoRun run = read(b);
    EXPECT_FALSE(run.result.opened);
    EXPECT_TRUE(run.journal.empty());
    ASSERT_EQ(b.f.ui.boxes.size(), 1u);
    EXPECT_EQ(b.f.ui.boxes[0].icon, MsgIcon::Error);
    // Only the box's first line is compared, and it ends with the code 3 given to failOpen.
    EXPECT_EQ(b.f.ui.boxes[0].text.substr(0, b.f.ui.boxes[0].text.find('\n')), "打开端口失败:3");
    EXPECT_TRUE(run.closed);
}

// Another function left a CPCL language and flavour 2 behind: the window
// reads the flavour again and talks through the TSPL channel it opened.
TEST(Information, StateLeftByAnotherPrinterIsReadAgain) {
    // The globals are set to another language and flavour before the read. The expected journal
    // and length match route row 1, and afterwards the globals hold TSPL and flavour 1.
    DiagnosticsBench b("Zarvo ZL-420T", "tspl-flavour1");
    b.ctx.globals.ChannelLanguage = kLangCpcl;
    b.ctx.globals.ProtocolFlavour = 2;
    const InfoRun run = read(b);
    EXPECT_EQ(run.journal,
              (Journal{"getval factory_produce_time", "getval version", "getval mileage", "getval version"}));
    EXPECT_EQ(shown(run.result.printLength), "31.34m");
    EXPECT_EQ(b.ctx.globals.ChannelLanguage, kLangTspl);
    EXPECT_EQ(b.ctx.globals.ProtocolFlavour, 1);
}

// The rows a window shows follow the shipped model data.
TEST(Information, RowsOfTheWindowByModel) {
    // Only rows() is checked here and no Read is done, so the printer setup has no effect on the
    // results.
    struct Row {
        int number;
        const char* model;
        bool date;
        bool version;
        const char* lengthCaption;
    } rows[] = {
        {1, "Zarvo ZL-420T", true, true, "FormPrinterInformation_lblPrintLength"},
        {2, "Zarvo ZL-440D", false, true, "FormPrinterInformation_lblPrintLength"},  // no-date list
        {3, "Zarvo ZL-203", false, false, "FormPrinterInformation_lblPrintLength"},  // no-version list
        {4, "Zarvo ZM-220", false, true, "lblMilleageTotal"},
    };
    for (const Row& r : rows) {
        DiagnosticsBench b(r.model, "tspl-flavour1");
        PrinterInformation info(b.diagnostics());
        EXPECT_EQ(info.rows().produceDate, r.date) << "row " << r.number;
        EXPECT_EQ(info.rows().firmwareVersion, r.version) << "row " << r.number;
        EXPECT_EQ(info.rows().printLengthCaptionKey, r.lengthCaption) << "row " << r.number;
    }
}
