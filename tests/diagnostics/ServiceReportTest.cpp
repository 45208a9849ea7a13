// The service report against in-memory printers: what it gathers in one port
// session, how a silent or unreachable printer ends it, and the HTML it
// renders (escaped, translated, secrets masked).
#include <gtest/gtest.h>

#include "DiagnosticsBench.h"
#include "core/Job.h"
#include "diagnostics/PrinterInformation.h"
#include "diagnostics/PrinterStatus.h"
#include "diagnostics/ServiceReport.h"

using namespace zarvo;
using zarvo::test::DiagnosticsBench;
using Journal = std::vector<std::string>;

namespace {

// The lambda captures the bench by reference, so the returned ReportTexts must not outlive b. Each
// caption key is looked up through ctx.Text.
ReportTexts textsOf(DiagnosticsBench& b) {
    return [&b](const std::string& key) { return b.ctx.Text(key); };
}

// The bench's language id becomes the html lang attribute: "zh-CN" by default and "en" when the
// program runs with -EN.
std::string render(DiagnosticsBench& b, const ServiceReportData& data) {
    return RenderServiceReportHtml(data, textsOf(b), b.ctx.localisation.languageId());
}

// Counts non-overlapping occurrences, because each search resumes after the previous match. For
// example, "aa" in "aaa" counts once.
std::size_t count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

}  // namespace

// All items are read in a single port session in this journal order, with getval version asked
// twice. The settings callback runs only after that session, which it proves by seeing the port
// already closed.
TEST(ServiceReport, GathersEveryItemInOneSessionAndThenTheSettings) {
    DiagnosticsBench b("Zarvo ZL-420T", "tspl-flavour1,sn=ZS24170042,status=CoverOpen,counter=1234");
    bool portClosedForSettings = false;
    ServiceReport report(b.diagnostics(), [&] {
        portClosedForSettings = b.portClosed();
        // The settings come as key/value pairs. The wifi_password value must be rendered as eight
        // asterisks, while the other values are shown as given.
        return ReportSettings::of({{"density", "8"}, {"speed", "4"}, {"wifi_password", "SuperSecret9"}});
    });
    const ServiceReportData data = report.Gather();

    EXPECT_EQ(b.journalFrom(0), (Journal{"getval factory_produce_time", "getval version", "getval mileage",
                                         "getval version", "getval serial_no", "getval printer_status"}));
    EXPECT_TRUE(portClosedForSettings) << "the settings reader opens the port itself";
    EXPECT_TRUE(b.portClosed());
    EXPECT_TRUE(b.f.ui.boxes.empty());
    EXPECT_EQ(data.model, "Zarvo ZL-420T");
    EXPECT_EQ(data.port, DiagnosticsBench::kPort);
    EXPECT_EQ(data.serialNumber, ReportItem::read("ZS24170042"));
    EXPECT_EQ(data.firmwareVersion, ReportItem::read("1.2.7"));
    EXPECT_EQ(data.productionDate, ReportItem::read("20240315"));
    EXPECT_EQ(data.mileage, ReportItem::read("31.34m"));
    EXPECT_EQ(data.statusKeys, (std::vector<std::string>{"FormPrinterStatus_CoverOpen"}));

    const std::string html = render(b, data);
    // The report must contain the default-language captions, the model, the port, every gathered
    // value, the translated cover-open status, and each settings row as a table row.
    for (const char* shown : {"<html lang=\"zh-CN\">", "服务报告", "Zarvo ZL-420T", "NET,127.0.0.1:9100", "ZS24170042",
                              "1.2.7", "20240315", "31.34m", "上盖打开", "<td>density</td><td>8</td>",
                              "<td>speed</td><td>4</td>", "<td>wifi_password</td><td>********</td>"})
        EXPECT_NE(html.find(shown), std::string::npos) << shown << "\n" << html;
    EXPECT_EQ(html.find("SuperSecret9"), std::string::npos) << "a password never goes into a report";
    // The could-not-read marker must be absent when every item was read.
    EXPECT_EQ(html.find("无法读取"), std::string::npos);
}

// A silent printer ends the report with every printer item "could not be
// read", in no more (virtual) time than the information and status windows
// take for it together.
TEST(ServiceReport, ASilentPrinterEndsBoundedWithItemsThatCouldNotBeRead) {
    // The information and status windows are first run against a separate bench with the same
    // silent setup. Their combined virtual sleep time becomes the upper bound for the report.
    const char* model = "Zarvo ZL-420T";
    const char* setup = "tspl-flavour1,silent=1";
    std::int64_t windowsMs = 0;
    {
        DiagnosticsBench b(model, setup);
        PrinterInformation(b.diagnostics()).Read();
        PrinterStatus(b.diagnostics()).Refresh();
        windowsMs = b.clock.sleptMs();
    }
    DiagnosticsBench b(model, setup);
    int settingsAsked = 0;
    ServiceReport report(b.diagnostics(), [&] {
        ++settingsAsked;
        return ReportSettings::failed("no answer");
    });
    // Gather runs inside a Job so it receives a JobContext. Afterwards done() equals kSteps, the
    // number of steps Gather reports.
    auto job = Job::fromFunction("report", [&](JobContext& c) {
        const ServiceReportData data = report.Gather(&c);
        for (const ReportItem* item :
             {&data.serialNumber, &data.firmwareVersion, &data.productionDate, &data.mileage, &data.status})
            EXPECT_EQ(item->state, ReportItem::State::Failed);
        const std::string html = render(b, data);
        EXPECT_EQ(count(html, "无法读取"), 6u) << html;  // five items and the settings
        EXPECT_NE(html.find("no answer"), std::string::npos);
        return JobEnding::finished();
    });
    EXPECT_EQ(job->run(), JobEnding::finished());
    EXPECT_EQ(job->done(), ServiceReport::kSteps);
    // The settings reader is asked exactly once, even though every printer item failed. A positive
    // sleep time shows the report did wait for answers before giving up.
    EXPECT_EQ(settingsAsked, 1);
    EXPECT_GT(b.clock.sleptMs(), 0);
    EXPECT_LE(b.clock.sleptMs(), windowsMs);
    EXPECT_TRUE(b.portClosed());
    EXPECT_TRUE(b.f.ui.boxes.empty()) << "the report never stops for a box";
}

// With the open failing with code 3, Gather shows no box and records the failure in openFailure
// instead. It never asks for the settings, marks them and the serial number Failed, and the
// rendered page carries the failure text.
TEST(ServiceReport, APortThatDoesNotOpenIsReportedNotShownAndACancelClosesThePort) {
    {
        DiagnosticsBench b("Zarvo ZL-420T", "tspl-flavour1");
        b.f.printers->failOpen(DiagnosticsBench::kPort, 3);
        bool settingsAsked = false;
        ServiceReport report(b.diagnostics(), [&] {
            settingsAsked = true;
            return ReportSettings::notRead();
        });
        const ServiceReportData data = report.Gather();
        EXPECT_TRUE(b.journalFrom(0).empty());
        EXPECT_TRUE(b.f.ui.boxes.empty());
        EXPECT_FALSE(settingsAsked);
        // Only the first line is compared, because openFailure may carry more lines after the
        // message and its code.
        EXPECT_EQ(data.openFailure.substr(0, data.openFailure.find('\n')), "打开端口失败:3");
        EXPECT_EQ(data.settings.state, ReportSettings::State::Failed);
        EXPECT_EQ(data.serialNumber.state, ReportItem::State::Failed);
        EXPECT_NE(render(b, data).find("打开端口失败:3"), std::string::npos);
    }
    {
        DiagnosticsBench b("Zarvo ZL-420T", "tspl-flavour1");
        ServiceReport report(b.diagnostics());
        auto job = Job::fromFunction("report", [&](JobContext& c) {
            report.Gather(&c);
            return JobEnding::finished();
        });
        // The cancel is requested before run. Gather then stops after at most one read, and the
        // job ends Cancelled even though the function returns finished; the port is still closed.
        job->requestCancel();
        EXPECT_EQ(job->run().outcome, JobOutcome::Cancelled);
        EXPECT_LE(b.journalFrom(0).size(), 1u) << "stopped after the first read";
        EXPECT_TRUE(b.portClosed());
    }
}

// What the printer, the printer list or the settings reader says is text,
// never markup; the file name never leaves the chosen folder.
TEST(ServiceReport, PrinterTextIsEscapedAndTheFileNameSanitised) {
    DiagnosticsBench b("Zarvo ZL-420T", "tspl-flavour1,sn=<script>alert(1)</script>&x");
    ServiceReport report(b.diagnostics(), [] {
        return ReportSettings::of({{"<b>name</b>", "\"a\" & 'b' <img src=x onerror=alert(1)>"}});
    });
    ServiceReportData data = report.Gather();
    // The gathered value keeps the raw text, so escaping happens only when rendering.
    EXPECT_EQ(data.serialNumber, ReportItem::read("<script>alert(1)</script>&x"));
    // The model and port are overwritten after gathering to check that text from the printer list
    // is escaped too.
    data.model = "Evil <i>model</i> & Co";
    data.port = "NET,<u>x</u>";
    const std::string html = render(b, data);
    for (const char* raw : {"<script", "<b>name", "<img", "<i>model", "<u>x"})
        EXPECT_EQ(html.find(raw), std::string::npos) << raw << "\n" << html;
    // The five special characters become &lt; &gt; &amp; &quot; and &#39;, and the text around
    // them stays as it was.
    for (const char* escaped : {"&lt;script&gt;alert(1)&lt;/script&gt;&amp;x", "&lt;b&gt;name&lt;/b&gt;",
                                "&quot;a&quot; &amp; &#39;b&#39; &lt;img src=x onerror=alert(1)&gt;",
                                "Evil &lt;i&gt;model&lt;/i&gt; &amp; Co", "NET,&lt;u&gt;x&lt;/u&gt;"})
        EXPECT_NE(html.find(escaped), std::string::npos) << escaped << "\n" << html;
    // The literal is split so that a hex escape cannot swallow the letter after it, and the
    // explicit length 8 covers all its characters. EscapeHtml drops the control characters 0x01
    // and 0x7f but keeps tab and newline.
    EXPECT_EQ(EscapeHtml(std::string("a\x01"
                                     "b\x7f"
                                     "c\td\n",
                                     8)),
              "abc\td\n");

    // The stem joins the model, the serial and the part of created before its blank with '-', and
    // turns spaces into underscores. Path separators and dots are dropped, so "../../etc/passwd"
    // gives "etc_passwd". A failed serial or an empty created leaves its part out, and markup
    // characters are removed. If nothing usable remains, as with a model of only non-ASCII letters
    // and serial "/", the stem is "service-report".
    struct Row {
        int number;
        const char* model;
        ReportItem serial;
        const char* created;
        const char* stem;
    } rows[] = {
        {1, "Zarvo ZL-420T", ReportItem::read("ZS24170042"), "2025-07-01 10:30", "Zarvo_ZL-420T-ZS24170042-2025-07-01"},
        {2, "Zarvo ZL-420T", ReportItem::failed(), "2025-07-01 10:30", "Zarvo_ZL-420T-2025-07-01"},
        {3, "Zarvo ZL-420T", ReportItem::read("../../etc/passwd"), "2025-07-01", "Zarvo_ZL-420T-etc_passwd-2025-07-01"},
        {4, "<script>", ReportItem::read(".."), "", "script"},
        {5, "打印机", ReportItem::read("/"), "", "service-report"},
    };
    for (const Row& r : rows) {
        ServiceReportData d;
        d.model = r.model;
        d.serialNumber = r.serial;
        d.created = r.created;
        EXPECT_EQ(ServiceReportFileStem(d), r.stem) << "row " << r.number;
    }
}

// With no settings reader passed, the settings stay NotRead and render as "not read". A missing
// production date renders as not provided by the model, and no caption is left as its raw
// FormServiceReport_ key.
TEST(ServiceReport, InTheProgramsLanguageWithWhatAModelDoesNotTell) {
    // The English program; a printer without a factory production date and
    // a flavour-2 printer that reports no condition.
    DiagnosticsBench b("Zarvo ZL-425K", "flavour2", {}, {"p", "-EN"});
    const ServiceReportData data = ServiceReport(b.diagnostics()).Gather();
    EXPECT_EQ(data.productionDate.state, ReportItem::State::NotAvailable);
    EXPECT_EQ(data.settings.state, ReportSettings::State::NotRead);
    const std::string html = render(b, data);
    for (const char* shown :
         {"<html lang=\"en\">", "Service report", "Serial number", "Firmware version", "2.1.0", "Print-head mileage",
          "123.46m", "not provided by this model", "Printer ready", "not read"})
        EXPECT_NE(html.find(shown), std::string::npos) << shown << "\n" << html;
    EXPECT_EQ(html.find("FormServiceReport_"), std::string::npos) << "every caption has its text";
}
