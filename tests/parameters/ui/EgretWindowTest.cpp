// The portable printers' key-number form on the offscreen platform: controls
// found by their component names, against an in-memory printer whose port is
// open as the parameter button leaves it; the sizing checked on geometry.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "context/ProgramEntry.h"
#include "context/TZarvVar.h"
#include "diagnostics/DiagnosticsBench.h"
#include "parameters/ui/T_frmParaSet_Egret.h"
#include "printers/ui/T_frmMain_Label.h"
#include "support/ui/Screenshot.h"
#include "support/ui/WidgetTests.h"

using namespace zarvo;
using zarvo::test::child;
using zarvo::test::DiagnosticsBench;
using zarvo::test::spinUntil;

namespace {

void prepare(DiagnosticsBench& b, std::map<std::string, int> permissions = {}) {
    b.ctx.globals.ProtocolFlavour = 2;
    for (const auto& [number, value] : permissions) b.ctx.globals.Permissions[number] = value;
    b.ctx.printerChannel.ChannelOpen(b.ctx.printerChannel.portSetting);
}

std::string current(QWidget& w, const char* combo) { return child<QComboBox>(w, combo)->currentText().toStdString(); }

// The visible widgets of the printing page grouped by their top: each group
// must end before the next starts.
void expectNoOverlap(T_frmParaSet_Egret& w) {
    std::map<int, int> rows;  // top → lowest bottom
    for (QWidget* c : w.tabsUserParaA->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (c->isHidden()) continue;
        int& bottom = rows[c->y()];
        bottom = std::max(bottom, c->y() + c->height());
    }
    int previousBottom = 0;
    for (const auto& [top, bottom] : rows) {
        EXPECT_GE(top, previousBottom) << "a row at " << top << " overlaps the one above";
        previousBottom = bottom;
    }
    ASSERT_FALSE(rows.empty());
    // Every page shows its last control whole.
    EXPECT_LE(previousBottom + w.PagecA->tabBar()->height(), w.PagecA->height());
    for (QWidget* page : {w.tabsUserParaBt, w.gpbEthernetSetting, w.gpbWIFISetting})
        if (w.PagecA->isTabVisible(w.PagecA->indexOf(page))) {
            EXPECT_LE(page->childrenRect().bottom() + w.PagecA->tabBar()->height(), w.PagecA->height())
                << page->objectName().toStdString();
        }
}

}  // namespace

// 1. The Wi-Fi model in Chinese and English: what was read, the pages, the
//    sizing (page 400, button bar below), the scan with UTF-8 names, and Set.
TEST(EgretWindow, WifiModelReadsScansSetsAndCloses) {
    for (const char* language : {"-CN", "-EN"}) {
        SCOPED_TRACE(language);
        DiagnosticsBench b("Zarvo ZM-250W", "egret-wifi", {}, {"p", language});
        prepare(b);
        T_frmParaSet_Egret w(b.ctx);
        w.show();
        EXPECT_TRUE(b.f.ui.boxes.empty());
        EXPECT_TRUE(w.btnSet->isEnabled());
        EXPECT_EQ(w.windowTitle().toStdString(), b.ctx.Text("_ParaSet"));
        EXPECT_EQ(child<QLabel>(w, "lblWName")->text().toStdString(), b.ctx.Text("lblWName"));
        EXPECT_EQ(current(w, "cmbWifiMode"), "STA");
        EXPECT_EQ(current(w, "cmbWifiSTA_WifiName"), "Zarvo-Lab");
        EXPECT_EQ(w.txtWifiVersion->text().toStdString(), "WF-1.2.7");
        EXPECT_EQ(w.txtWMAC[0]->text().toStdString(), "A4");
        EXPECT_EQ(current(w, "cmbDensity"), "3") << "density offset: value 2 shows 3";
        EXPECT_EQ(w.txtPrintToStop->text().toStdString(), "-2");
        EXPECT_FALSE(w.txtWIP[0]->isEnabled()) << "DHCP on";
        auto* password = child<QLineEdit>(w, "txtWPWD");
        EXPECT_EQ(password->echoMode(), QLineEdit::PasswordEchoOnEdit) << "the password is not shown in the clear";
        EXPECT_FALSE(password->text().isEmpty()) << "while its value is still there to send";
        QTabWidget* pages = w.PagecA;
        EXPECT_TRUE(pages->isTabVisible(pages->indexOf(w.gpbWIFISetting)));
        EXPECT_FALSE(pages->isTabVisible(pages->indexOf(w.gpbEthernetSetting)));
        EXPECT_FALSE(pages->isTabVisible(pages->indexOf(w.tabsUserParaB)));
        EXPECT_FALSE(pages->isTabVisible(pages->indexOf(w.tabsUserParaBt)));
        EXPECT_EQ(pages->height(), 400);
        EXPECT_EQ(w.pnlTool->y(), pages->y() + 400 + 6);
        EXPECT_EQ(w.height(), w.pnlTool->y() + w.pnlTool->height() + 6);
        EXPECT_EQ(w.width(), 2 * w.gpbBT->x() + w.gpbBT->width() + 150);
        expectNoOverlap(w);
        test::SaveScreenshot(w, std::string("egret-wifi-printing") + language);
        pages->setCurrentWidget(w.gpbWIFISetting);
        test::SaveScreenshot(w, std::string("egret-wifi-network") + language);

        ASSERT_TRUE(w.btnWifiSTA_WifiName_Scan->isVisible());
        w.btnWifiSTA_WifiName_Scan->click();
        EXPECT_FALSE(w.btnWifiSTA_WifiName_Scan->isEnabled()) << "disabled while scanning";
        ASSERT_TRUE(spinUntil([&] { return !w.busy(); }));
        EXPECT_TRUE(w.btnWifiSTA_WifiName_Scan->isEnabled());
        QStringList items;
        for (int i = 0; i < w.cmbWifiSTA_WifiName->count(); ++i) items << w.cmbWifiSTA_WifiName->itemText(i);
        EXPECT_EQ(items, (QStringList{QString::fromUtf8("Café Ünïcode"), "Zarvo-Lab", QString::fromUtf8("咖啡馆-5G")}));
        EXPECT_EQ(current(w, "cmbWifiSTA_WifiName"), "Zarvo-Lab") << "the remembered network stays chosen";
        test::SaveScreenshot(w, std::string("egret-wifi-scanned") + language);

        w.cmbWifiSTA_WifiName->setCurrentIndex(2);
        child<QComboBox>(w, "cmbWifiDhcp")->setCurrentIndex(0);
        EXPECT_TRUE(w.txtWIP[0]->isEnabled());
        w.txtWIP[3]->setText("37");
        w.btnSet->click();
        EXPECT_EQ(b.printer->keyValue(124).substr(0, 12), "\xE5\x92\x96\xE5\x95\xA1\xE9\xA6\x86-5G") << "UTF-8";
        EXPECT_EQ(sim::HexBytes(b.printer->keyValue(129)), "7F 00 00 25");
        EXPECT_EQ(b.printer->actions().back().name, "reset_printer");
        ASSERT_EQ(b.f.ui.boxes.size(), 1u);
        EXPECT_EQ(b.f.ui.boxes[0].text, b.ctx.Text("_ParaSet_OK"));
        EXPECT_FALSE(w.isVisible());
    }
}

// 2. Sizing of a compact model (300) and of a plain one (rows + strip),
//    Ethernet page and a model with Bluetooth; rows never overlap.
TEST(EgretWindow, CompactAndPlainModelsSizeByTheirRows) {
    struct Row {
        const char* model;
        const char* setup;
        int page;  // 0: by the rows
        bool ethernet, bluetooth;
    } rows[] = {
        {"Zarvo ZM-410", "egret-ethernet", 300, false, false},
        {"Zarvo ZM-416", "egret-ethernet", 0, true, false},
        {"Zarvo ZM-220", "egret-wifi", 0, false, true},
    };
    for (const char* language : {"-CN", "-EN"})
        for (const Row& r : rows) {
            SCOPED_TRACE(std::string(r.model) + language);
            DiagnosticsBench b(r.model, r.setup, {}, {"p", language});
            prepare(b);
            T_frmParaSet_Egret w(b.ctx);
            w.show();
            EXPECT_TRUE(w.btnSet->isEnabled());
            QTabWidget* pages = w.PagecA;
            EXPECT_EQ(pages->isTabVisible(pages->indexOf(w.gpbEthernetSetting)), r.ethernet);
            EXPECT_EQ(pages->isTabVisible(pages->indexOf(w.tabsUserParaBt)), r.bluetooth);
            if (r.page) {
                EXPECT_EQ(pages->height(), r.page);
            }
            expectNoOverlap(w);
            EXPECT_EQ(w.pnlTool->y(), pages->height() + 6);
            const std::string name = std::string("egret-") + (r.ethernet    ? "ethernet"
                                                              : r.bluetooth ? "bluetooth"
                                                                            : "compact");
            test::SaveScreenshot(w, name + language);
            if (r.ethernet) {
                EXPECT_EQ(w.txtIP[3]->text().toStdString(), "34");
                EXPECT_EQ(w.txtMac[5]->text().toStdString(), "5E");
                pages->setCurrentWidget(w.gpbEthernetSetting);
                test::SaveScreenshot(w, name + "-network" + language);
            }
            if (r.bluetooth) {
                EXPECT_EQ(w.txtBTName->text().toStdString(), "ZarvoBT");
                pages->setCurrentWidget(w.tabsUserParaBt);
                test::SaveScreenshot(w, name + "-page" + language);
            }
        }
}

// 3. The code page row follows the command language after the first
//    layout: choosing ESC removes it and the rows below move up; TSPL brings
//    it back. The paper coupling selects the language.
TEST(EgretWindow, CodepageRowLaysThePageOutAgain) {
    DiagnosticsBench b("Zarvo ZM-240", "egret-wifi");
    prepare(b, {{"0142020002", 1}});
    T_frmParaSet_Egret w(b.ctx);
    w.show();
    auto* codepage = child<QComboBox>(w, "cmbCodepage");
    auto* protocol = child<QComboBox>(w, "cmbProtocol");
    EXPECT_EQ(protocol->currentText().toStdString(), "TSPL");
    ASSERT_FALSE(codepage->isHidden());
    const int protocolTop = protocol->y();
    const int pageHeight = w.PagecA->height();
    protocol->setCurrentIndex(2);  // ESC
    EXPECT_TRUE(codepage->isHidden());
    EXPECT_LT(protocol->y(), protocolTop);
    EXPECT_LT(w.PagecA->height(), pageHeight);
    expectNoOverlap(w);
    auto* paper = child<QComboBox>(w, "cmbDetectMode");
    paper->setCurrentIndex(0);  // the first paper type: ESC
    EXPECT_EQ(protocol->currentText().toStdString(), "ESC");
    paper->setCurrentIndex(1);  // any other: TSPL, and the row is back
    EXPECT_EQ(protocol->currentText().toStdString(), "TSPL");
    EXPECT_FALSE(codepage->isHidden());
    EXPECT_EQ(protocol->y(), protocolTop);
}

// 4. A printer that falls silent mid-read: the read-failure box and no Set.
TEST(EgretWindow, SilentPrinterDisablesSet) {
    DiagnosticsBench b("Zarvo ZM-250W", "egret-wifi,silentafter=1");
    prepare(b);
    T_frmParaSet_Egret w(b.ctx);
    w.show();
    ASSERT_EQ(b.f.ui.boxes.size(), 1u);
    EXPECT_EQ(b.f.ui.boxes[0].text, b.ctx.Text("_Err_ReadData"));
    EXPECT_FALSE(w.btnSet->isEnabled());
    EXPECT_TRUE(w.isVisible()) << "the form stays open";
}

// 5. In debug mode the rows keep their design positions and the form its
//    design size.
TEST(EgretWindow, DebugModeKeepsTheDesign) {
    DiagnosticsBench b("Zarvo ZM-250W", "egret-wifi");
    b.f.env.createDeveloperMarker();
    b.f.env.createDebugConfirmationMarker();
    ASSERT_TRUE(b.ctx.IsDebugMode());
    prepare(b);
    T_frmParaSet_Egret w(b.ctx);
    const int designHeight = w.PagecA->height();
    const int codepageTop = child<QComboBox>(w, "cmbCodepage")->y();
    w.show();
    EXPECT_EQ(w.PagecA->height(), designHeight);
    EXPECT_EQ(child<QComboBox>(w, "cmbCodepage")->y(), codepageTop);
}

// 6. The parameter button of the main window opens this form for the demo's
//    Wi-Fi and Ethernet models (their kind, 3, in the developer log), which
//    reads the printer through the port the button opened.
TEST(EgretWindow, TheParameterButtonOpensIt) {
    for (const char* profile : {"egret-wifi", "egret-ethernet"}) {
        SCOPED_TRACE(profile);
        test::AppFixture f;
        const auto setup = sim::PrinterSetup::parse(profile);
        ASSERT_TRUE(setup);
        f.env.write("files/PrinterList.txt", setup->profile.model + "|NET|NET,127.0.0.1:9100||\r\n");
        AppContext& ctx = f.make({"p"});
        auto printer = f.printers->attach("NET,127.0.0.1:9100", setup->profile);
        StartGlobals(ctx);
        T_frmMain_Label window(ctx);
        window.show();
        f.env.createDeveloperMarker();
        f.env.createDebugConfirmationMarker();  // the developer log
        std::string shownForm;
        std::size_t framesWhileShown = 0;
        QTimer closer;
        QObject::connect(&closer, &QTimer::timeout, [&] {
            if (QWidget* form = QApplication::activeModalWidget()) {
                shownForm = form->metaObject()->className();
                framesWhileShown = printer->keyFrames().size();
                form->close();
            }
        });
        closer.start(20);
        child<QPushButton>(window, "btnParameterSetting")->click();
        ASSERT_TRUE(spinUntil(
            [&] { return !shownForm.empty() && !window.printerJobs().busy() && !QApplication::activeModalWidget(); }));
        EXPECT_EQ(shownForm, "zarvo::T_frmParaSet_Egret");
        EXPECT_GT(framesWhileShown, 5u) << "the form read the printer";
        std::ifstream in(ctx.log.currentFile());
        std::stringstream log;
        log << in.rdbuf();
        EXPECT_NE(log.str().find("ParameterFormKind:3,T_frmParaSet_Egret"), std::string::npos) << log.str();
    }
}

// 7. Closing while a scan that never answers runs: the window closes once the
//    scan has ended, and the scan's connection is closed.
TEST(EgretWindow, ClosingDuringAScanEndsItAndClosesItsPort) {
    DiagnosticsBench b("Zarvo ZM-250W", "egret-wifi,scannever=1");
    prepare(b);
    T_frmParaSet_Egret w(b.ctx);
    w.show();
    w.btnWifiSTA_WifiName_Scan->click();
    w.close();
    ASSERT_TRUE(spinUntil([&] { return !w.isVisible(); }));
    EXPECT_FALSE(w.busy());
    EXPECT_EQ(b.ctx.zarvVar->devNewPrt.opened, 0);
    EXPECT_EQ(current(w, "cmbWifiSTA_WifiName"), "Zarvo-Lab") << "nothing came: the list stays";
}
