// Printer information and status against a zarvo-sim process over real TCP:
// one printer of each protocol flavour, and the Ethernet settings.
#include <gtest/gtest.h>

#include "connection/PortAliases.h"
#include "connection/SystemPrinterLibrary.h"
#include "diagnostics/NetworkSettings.h"
#include "diagnostics/PrinterInformation.h"
#include "diagnostics/PrinterStatus.h"
#include "diagnostics/ServiceReport.h"
#include "printers/MainWindowLogic.h"
#include "support/AppFixture.h"
#include "support/DeviceTimings.h"
#include "support/SimProcess.h"
#include "support/StartedMainWindow.h"

using namespace zarvo;
using zarvo::test::AppFixture;

TEST(DiagnosticsOverTcp, InformationAndStatusOfBothFlavours) {
    test::SimProcess sim({"--printer", "127.0.0.1:0,profile=tspl-flavour1,status=CoverOpen", "--printer",
                          "127.0.0.1:0,profile=flavour2,status=PState1+PaperNearEnd"});
    ASSERT_TRUE(sim.ready());
    AppFixture f;
    // Line i of the printer list points at simulator printer i. So selectPrinter(entry) below
    // talks to the printer of rows[entry]. Lines end in CR/LF.
    f.env.write("files/PrinterList.txt",
                "Zarvo ZL-420T|NET|NET,127.0.0.1:" + std::to_string(sim.tcpPort(0)) + "||0\r\n" +
                    "Zarvo ZL-425K|NET|NET,127.0.0.1:" + std::to_string(sim.tcpPort(1)) + "||0\r\n");
    // Uses the system printer library over real sockets with short device timings, so a read that
    // gets no answer ends quickly.
    test::StartedMainWindow w(f, {"p"}, [](AppContext& c) {
        c.setPrinterLibrary(
            std::make_unique<SystemPrinterLibrary>(std::make_shared<FixedPortAliases>(), test::ShortDeviceTimings()));
    });
    // Maps a missing ShownText to "<fail>" so expectations can compare plain strings.
    auto text = [](const ShownText& t) { return t ? *t : std::string("<fail>"); };
    struct Row {
        int number;
        const char* date;
        const char* length;
        const char* version;
        std::vector<std::string> status;
    } rows[] = {
        {1, "20240315", "31.34m", "1.2.7", {"FormPrinterStatus_CoverOpen"}},
        {2, "<not shown>", "123.46m", "2.1.0", {"PState1", "Lang_PState_PaperNearEnd"}},
    };
    for (int entry = 0; entry < 2; ++entry) {
        const Row& r = rows[entry];
        w.logic.selectPrinter(entry);
        const PrinterInformationResult info = PrinterInformation(DiagnosticsContext::Of(w.ctx)).Read();
        ASSERT_TRUE(info.opened) << "row " << r.number;
        // An absent produceDate means the model does not show one ("<not shown>", row 2). A date
        // that is present but has no text means the read failed.
        const std::string date =
            info.produceDate ? (info.produceDate->text ? *info.produceDate->text : "<fail>") : "<not shown>";
        EXPECT_EQ(date, r.date) << "row " << r.number;
        EXPECT_EQ(text(info.printLength), r.length) << "row " << r.number;
        // firmwareVersion wraps a ShownText in another optional. value_or(nullopt) makes a version
        // that is not shown compare like a failed one.
        EXPECT_EQ(text(info.firmwareVersion.value_or(std::nullopt)), r.version) << "row " << r.number;

        const PrinterStatusResult status = PrinterStatus(DiagnosticsContext::Of(w.ctx)).Refresh();
        // Flavour 2 also yields Conditions, with the state key PState1 listed before the condition
        // keys.
        EXPECT_EQ(status.shown, PrinterStatusResult::Shown::Conditions) << "row " << r.number;
        EXPECT_EQ(status.keys, r.status) << "row " << r.number;
    }
    EXPECT_TRUE(f.ui.boxes.empty());
}

// The Ethernet settings read, written and read again over TCP: the printer
// keeps what was written.
TEST(DiagnosticsOverTcp, EthernetSettingsReadSetAndReadAgain) {
    // A single text-flavour printer with no preset addresses, so the first Read sees the
    // simulator's defaults checked below.
    test::SimProcess sim({"--printer", "127.0.0.1:0,profile=tspl-flavour1"});
    ASSERT_TRUE(sim.ready());
    AppFixture f;
    f.env.write("files/PrinterList.txt",
                "Zarvo ZL-420T|NET|NET,127.0.0.1:" + std::to_string(sim.tcpPort(0)) + "||0\r\n");
    test::StartedMainWindow w(f, {"p"}, [](AppContext& c) {
        c.setPrinterLibrary(
            std::make_unique<SystemPrinterLibrary>(std::make_shared<FixedPortAliases>(), test::ShortDeviceTimings()));
    });
    NetworkSettings net(DiagnosticsContext::Of(w.ctx));
    NetworkFields fields;
    ASSERT_TRUE(net.Read(fields));
    EXPECT_EQ(fields.dhcpItem, kDhcpOn);
    EXPECT_EQ(fields.rows[0], (AddressFields{"127", "0", "0", "2"}));
    EXPECT_EQ(fields.rows[1], (AddressFields{"255", "0", "0", "0"}));
    EXPECT_EQ(fields.rows[2], (AddressFields{"127", "0", "0", "1"}));

    fields.dhcpItem = kDhcpOff;
    fields.rows[0] = {"127", "0", "0", "7"};
    fields.rows[1] = {"255", "255", "255", "0"};
    fields.rows[2] = {"127", "0", "0", "254"};
    // Every exchange closes the port, so the second Read opens a new connection. It still sees the
    // new values, which shows the simulator kept them.
    ASSERT_EQ(net.Set(fields), NetworkSetResult::Done);

    NetworkFields again;
    ASSERT_TRUE(net.Read(again));
    EXPECT_EQ(again.dhcpItem, kDhcpOff);
    // The rows must come back exactly as typed. That holds here only because no part has blanks or
    // leading zeros, which Set would have normalised.
    EXPECT_EQ(again.rows, fields.rows);
    EXPECT_TRUE(f.ui.boxes.empty());
}

// The service report over TCP: the serial number by key/value and by the
// library's query, and a silent printer that still ends the report.
TEST(DiagnosticsOverTcp, ServiceReportOfAnsweringAndSilentPrinters) {
    // Three printers: a text-flavour one with a serial number, a raw-query profile whose serial
    // comes through the library's query, and a silent one.
    test::SimProcess sim({"--printer", "127.0.0.1:0,profile=tspl-flavour1,sn=ZS24170042", "--printer",
                          "127.0.0.1:0,profile=raw-query,sn=ZG25230007", "--printer",
                          "127.0.0.1:0,profile=tspl-flavour1,silent=1"});
    ASSERT_TRUE(sim.ready());
    AppFixture f;
    const char* models[] = {"Zarvo ZL-420T", "Zarvo ZL-400G", "Zarvo ZL-420T"};
    std::string list;
    for (int i = 0; i < 3; ++i)
        list += std::string(models[i]) + "|NET|NET,127.0.0.1:" + std::to_string(sim.tcpPort(i)) + "||0\r\n";
    f.env.write("files/PrinterList.txt", list);
    test::StartedMainWindow w(f, {"p"}, [](AppContext& c) {
        c.setPrinterLibrary(
            std::make_unique<SystemPrinterLibrary>(std::make_shared<FixedPortAliases>(), test::ShortDeviceTimings()));
    });
    struct Row {
        int number;
        ReportItem serial;
        ReportItem version;
    } rows[] = {
        {1, ReportItem::read("ZS24170042"), ReportItem::read("1.2.7")},
        {2, ReportItem::read("ZG25230007"), ReportItem::read("V 1.4.2")},
        {3, ReportItem::failed(), ReportItem::failed()},
    };
    for (int entry = 0; entry < 3; ++entry) {
        const Row& r = rows[entry];
        w.logic.selectPrinter(entry);
        const ServiceReportData data = ServiceReport(DiagnosticsContext::Of(w.ctx)).Gather();
        EXPECT_TRUE(data.openFailure.empty()) << "row " << r.number;
        EXPECT_EQ(data.serialNumber, r.serial) << "row " << r.number;
        EXPECT_EQ(data.firmwareVersion, r.version) << "row " << r.number;
        // Only the silent printer's mileage fails. openFailure stays empty for it too, because its
        // port opens even though nothing answers.
        EXPECT_EQ(data.mileage.state, r.number == 3 ? ReportItem::State::Failed : ReportItem::State::Read)
            << "row " << r.number;
    }
    EXPECT_TRUE(f.ui.boxes.empty());
}
