// The printer information and status windows on the offscreen platform,
// controls found by their component names.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>

#include "context/ProgramEntry.h"
#include "diagnostics/DiagnosticsBench.h"
#include "diagnostics/ui/T_frmPrinterInformation.h"
#include "diagnostics/ui/T_frmPrinterStatus.h"
#include "printers/ui/T_frmMain_Label.h"
#include "support/ui/WidgetTests.h"

using namespace zarvo;
using zarvo::test::AppFixture;
using zarvo::test::child;
using zarvo::test::DiagnosticsBench;
using zarvo::test::spinUntil;

namespace {

// Reads a label or a plain-text edit by name; any other name records a non-fatal failure and
// yields an empty string.
std::string text(QWidget& w, const char* name) {
    if (auto* label = w.findChild<QLabel*>(name)) return label->text().toStdString();
    if (auto* edit = w.findChild<QPlainTextEdit*>(name)) return edit->toPlainText().toStdString();
    ADD_FAILURE() << name;
    return {};
}

// The first visible top-level window of type W.
template <typename W>
W* openWindow() {
    // Scans the top-level widgets in the order Qt lists them; none visible gives null, which the
    // watch timer uses to skip a tick.
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<W*>(w); found && found->isVisible()) return found;
    return nullptr;
}

}  // namespace

TEST(InformationWindow, RowsFollowTheModelAndTheWindowHeightFollowsTheRows) {
    // Each row gives a model with which rows it shows, its length caption and the values read from
    // the simulated printer.
    struct Row {
        int number;
        const char* model;
        bool date, version;
        const char* lengthCaption;
        const char* dateValue;
        const char* lengthValue;
        const char* versionValue;
    } rows[] = {
        {1, "Zarvo ZL-420T", true, true, "头片打印长度：", "20240315", "31.34m", "1.2.7"},
        {2, "Zarvo ZL-440D", false, true, "头片打印长度：", "", "31.34m", "1.2.7"},
        {3, "Zarvo ZL-203", false, false, "头片打印长度：", "", "3.702 (m)", ""},
        {4, "Zarvo ZM-220", false, true, "总里程：", "", "52.34m", "2.0.3"},
    };
    int fullHeight = 0;
    for (const Row& r : rows) {
        // Row 4 is attached with the portable profile, every other row with the tspl-flavour1
        // profile.
        DiagnosticsBench b(r.model, r.number == 4 ? "portable" : "tspl-flavour1");
        T_frmPrinterInformation window(b.ctx);
        window.show();
        // ASSERT, so a row whose read never ends stops the whole test rather than checking a
        // half-filled window.
        ASSERT_TRUE(spinUntil([&] { return !window.reading(); })) << "row " << r.number;
        const std::string at = "row " + std::to_string(r.number);
        EXPECT_EQ(window.windowTitle().toStdString(), "打印机信息") << at;
        auto* date = child<QLabel>(window, "lblProduceDate");
        auto* length = child<QLabel>(window, "lblPrintLength");
        auto* version = child<QLabel>(window, "lblFirmwareVer");
        EXPECT_EQ(date->isVisible(), r.date) << at;
        EXPECT_EQ(child<QLabel>(window, "lblProduceDateV")->isVisible(), r.date) << at;
        EXPECT_EQ(version->isVisible(), r.version) << at;
        EXPECT_EQ(child<QLabel>(window, "lblFirmwareVerV")->isVisible(), r.version) << at;
        EXPECT_EQ(length->text().toStdString(), r.lengthCaption) << at;
        EXPECT_EQ(version->text().toStdString(), "固件版本：") << at;
        EXPECT_EQ(text(window, "lblProduceDateV"), r.dateValue) << at;
        EXPECT_EQ(text(window, "lblPrintLengthV"), r.lengthValue) << at;
        EXPECT_EQ(text(window, "lblFirmwareVerV"), r.versionValue) << at;
        EXPECT_EQ(child<QPushButton>(window, "btnClose")->text().toStdString(), "关闭") << at;
        // The visible rows stack from the top, 28 pixels apart; each hidden
        // row takes 28 pixels off the window.
        const int hidden = int(!r.date) + int(!r.version);
        EXPECT_EQ(length->y(), r.date ? 14 + 28 : 14) << at;
        // The full height comes from row 1, which shows every row, so row 1 must stay first.
        if (r.number == 1) fullHeight = window.height();
        EXPECT_EQ(window.height(), fullHeight - 28 * hidden) << at;
        auto* close = child<QPushButton>(window, "btnClose");
        // The close button must sit below the length row and still lie inside the window.
        EXPECT_GT(close->y(), length->geometry().bottom()) << at;
        EXPECT_LE(close->geometry().bottom(), window.height()) << at;
    }
}

TEST(InformationWindow, ReadFailuresAndDates) {
    // The silent fault makes every read fail, and each value then shows the same failure text.
    DiagnosticsBench b("Zarvo ZL-420T", "tspl-flavour1,silent=1");
    T_frmPrinterInformation window(b.ctx);
    window.show();
    ASSERT_TRUE(spinUntil([&] { return !window.reading(); }));
    for (const char* value : {"lblProduceDateV", "lblPrintLengthV", "lblFirmwareVerV"})
        EXPECT_EQ(text(window, value), "读取数据失败") << value;

    ProductionDate date;
    date.date = std::chrono::year(2025) / std::chrono::June / 2;
    // A parsed date is shown in the system locale's short format.
    EXPECT_EQ(ProduceDateText(date, "x"), QLocale::system().toString(QDate(2025, 6, 2), QLocale::ShortFormat));
    // With no parsed date the raw text is shown as it is.
    EXPECT_EQ(ProduceDateText({std::nullopt, "20240315"}, "x"), "20240315");
    // With neither, the fallback argument is returned.
    EXPECT_EQ(ProduceDateText({}, "x"), "x");
}

TEST(StatusWindow, RefreshShowsTheNextConditionEachOnItsOwnLine) {
    // The cycle setting makes each status read report the next condition, so the first read and
    // the refresh show different texts.
    DiagnosticsBench b("Zarvo ZL-420T", "tspl-flavour1,status=cycle");
    T_frmPrinterStatus window(b.ctx);
    // Modality, the stay-on-top flag and the icon are all set before the window is shown.
    EXPECT_TRUE(window.isModal());
    EXPECT_TRUE(window.windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_FALSE(window.windowIcon().isNull());
    window.show();
    ASSERT_TRUE(spinUntil([&] { return !window.reading(); }));
    EXPECT_EQ(window.windowTitle().toStdString(), "打印机状态");
    EXPECT_EQ(text(window, "lblPrinterStatus"), "状态：");
    EXPECT_EQ(text(window, "RichEdit1"), "打印头过热");
    auto* refresh = child<QPushButton>(window, "btnRefresh");
    EXPECT_EQ(refresh->text().toStdString(), "刷新");
    refresh->click();
    // Refresh is disabled at once after the click and enabled again when the read has ended.
    EXPECT_FALSE(refresh->isEnabled()) << "one read at a time";
    ASSERT_TRUE(spinUntil([&] { return !window.reading(); }));
    EXPECT_TRUE(refresh->isEnabled());
    EXPECT_EQ(text(window, "RichEdit1"), "待机");

    struct Row {
        int number;
        const char* model;
        const char* setup;
        const char* shown;
    } rows[] = {
        {1, "Zarvo ZL-420T", "tspl-flavour1,status=IllegalCommand+CoverOpen", "非法指令\n上盖打开"},
        {2, "Zarvo ZL-425K", "flavour2,statusbytes=FDFFFFFFFF", "缺纸"},
        {3, "Zarvo ZL-425K", "flavour2", "打印机正常"},
        {4, "Zarvo ZL-425K", "flavour2,silent=1", "读取数据失败"},
    };
    // A new bench per row, since model and setup are fixed when the bench is built.
    for (const Row& r : rows) {
        DiagnosticsBench other(r.model, r.setup);
        T_frmPrinterStatus w(other.ctx);
        w.show();
        ASSERT_TRUE(spinUntil([&] { return !w.reading(); })) << "row " << r.number;
        EXPECT_EQ(text(w, "RichEdit1"), r.shown) << "row " << r.number;
    }
}

// Closing a window while its printer is being read neither crashes nor
// hangs, and leaves the port closed.
TEST(DiagnosticsWindows, ClosingWhileReading) {
    // A silent printer whose queries each wait: the journey query of an older
    // printer, the flavour and status queries of a text-flavour one.
    const std::pair<const char*, const char*> printers[] = {{"Zarvo ZL-400G", "raw-query"},
                                                            {"Zarvo ZL-420T", "tspl-flavour1"}};
    // Kind 0 opens the information window on the raw-query printer, kind 1 the status window on
    // the tspl-flavour1 printer.
    for (int kind = 0; kind < 2; ++kind) {
        AppFixture f;
        SystemClock realClock;  // the printer's waits take real time
        f.contextClock = &realClock;
        f.env.write("files/PrinterList.txt", std::string(printers[kind].first) + "|NET|NET,127.0.0.1:9100||\r\n");
        AppContext& ctx = f.make({"p"});
        auto printer =
            f.printers->attach("NET,127.0.0.1:9100", *sim::PrinterProfile::named(printers[kind].second), &realClock);
        {
            // The fault is set under the printer's lock, and the scope releases the lock before
            // the application starts.
            auto lock = printer->lock();
            printer->faults().silent = true;
        }
        StartGlobals(ctx);
        test::FakeMainWindowView view;
        MainWindowLogic logic(ctx, view);
        // FormCreate is called before FormShow, and both run against the fake view.
        logic.FormCreate();
        logic.FormShow();
        std::unique_ptr<QDialog> window;
        if (kind == 0) window = std::make_unique<T_frmPrinterInformation>(ctx);
        else window = std::make_unique<T_frmPrinterStatus>(ctx);
        window->show();
        // One pass of the event loop so the read is under way before the check below.
        QApplication::processEvents();
        auto* info = qobject_cast<T_frmPrinterInformation*>(window.get());
        auto* status = qobject_cast<T_frmPrinterStatus*>(window.get());
        EXPECT_TRUE(info ? info->reading() : status->reading()) << kind;
        QElapsedTimer t;
        t.start();
        child<QPushButton>(*window, "btnClose")->click();
        // Unlike the network window, these hide at once even though the read goes on.
        EXPECT_FALSE(window->isVisible()) << kind;
        window.reset();
        // Close and destruction together must end within 5000 ms despite the silent printer.
        EXPECT_LT(t.elapsed(), 5000) << kind;
        // A one-byte write that returns non-zero is taken as a closed port.
        EXPECT_NE(ctx.printerChannel.ChannelWrite(std::string_view("x")), 0) << "port closed, window " << kind;
    }
}

// The main window's buttons open the windows: the information window at once,
// the status window after the flavour is read.
TEST(DiagnosticsWindows, MainWindowButtonsOpenTheWindows) {
    AppFixture f;
    f.env.write("files/PrinterList.txt", "Zarvo ZL-420T|NET|NET,127.0.0.1:9100||\r\n");
    AppContext& ctx = f.make({"p"});
    auto printer = f.printers->attach("NET,127.0.0.1:9100", *sim::PrinterProfile::named("tspl-flavour1"));
    {
        auto lock = printer->lock();
        // The profile is edited under the printer's lock so that one condition is reported.
        printer->profile().statusConditions = {"CoverOpen"};
    }
    StartGlobals(ctx);
    T_frmMain_Label main(ctx);
    main.show();

    std::string length, status;
    QTimer watch;
    watch.setInterval(10);
    // Fires inside each modal loop; once a window is visible and done reading, its value is kept
    // and the window is rejected so the click can return.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (auto* w = openWindow<T_frmPrinterInformation>(); w && !w->reading()) {
            length = text(*w, "lblPrintLengthV");
            w->reject();
        }
        if (auto* w = openWindow<T_frmPrinterStatus>(); w && !w->reading()) {
            status = text(*w, "RichEdit1");
            w->reject();
        }
    });
    watch.start();

    main.functionButton("btnPrinterInformation")->click();  // modal: returns once the window closed
    EXPECT_EQ(length, "31.34m");

    // The log size before Button4, so only that button's commands are compared.
    const std::size_t before = printer->commandLog().size();
    main.functionButton("Button4")->click();
    // Unlike the information button, this click can return before the status is read, so the test
    // waits for the value.
    ASSERT_TRUE(spinUntil([&] { return !status.empty(); }));
    EXPECT_EQ(status, "上盖打开");
    const auto log = printer->commandLog();
    // Two version queries and then the status query, in this order.
    EXPECT_EQ(std::vector<std::string>(log.begin() + static_cast<std::ptrdiff_t>(before), log.end()),
              (std::vector<std::string>{"getval version", "getval version", "getval printer_status"}));
}
