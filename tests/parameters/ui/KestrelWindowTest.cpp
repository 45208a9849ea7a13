// The key/value parameter forms on the offscreen platform, controls found by
// their component names, against in-memory printers whose port is open as
// the parameter button leaves it: what is read and shown, the sizing rule on
// widget geometry, Set closing the form, the settings file, and the
// parameter button opening the right form.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>

#include "catalogue/ModelNames.h"
#include "diagnostics/DiagnosticsBench.h"
#include "parameters/TObj_Ult_PrtPara.h"
#include "parameters/ui/QtRowControl.h"
#include "parameters/ui/T_frmParaSet_Kestrel.h"
#include "printers/ui/T_frmMain_Label.h"
#include "support/ui/Screenshot.h"
#include "support/ui/WidgetTests.h"

using namespace zarvo;
using zarvo::test::child;
using zarvo::test::DiagnosticsBench;
using zarvo::test::spinUntil;

namespace {

std::string current(QWidget& w, const char* combo) { return child<QComboBox>(w, combo)->currentText().toStdString(); }
std::string textOf(QWidget& w, const char* edit) { return child<QLineEdit>(w, edit)->text().toStdString(); }
void openPort(DiagnosticsBench& b) { b.ctx.printerChannel.ChannelOpen(b.ctx.printerChannel.portSetting); }
bool tabShown(QWidget& w, const char* page) {
    auto* tabs = child<QTabWidget>(w, "pagecA");
    return tabs->isTabVisible(tabs->indexOf(child<QWidget>(w, page)));
}

}  // namespace

// Read and shown in Chinese and English, for a model with network tabs and
// one without; the form sizes itself round its page control and buttons.
TEST(KestrelWindow, ShowsWhatWasReadAndSizesItself) {
    struct Row {
        const char* language;
        const char* model;
        const char* setup;
        bool ethernet;
        bool saveLoad;
        const char* density;
        const char* status;
    } rows[] = {
        {"-CN", models::kZL420T, "kestrel", true, false, "打印浓度：", "读取完成"},
        {"-EN", models::kZL420T, "kestrel", true, false, "Density:", "Reading finished"},
        {"-CN", models::kZL460E, "kestrel", false, false, "打印浓度：", "读取完成"},
        {"-EN", models::kZL460E, "kestrel", false, false, "Density:", "Reading finished"},
        {"-EN", models::kZL440D, "kestrel-dpl", true, true, "Density:", "Reading finished"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.model) + r.language);
        DiagnosticsBench b(r.model, r.setup, {}, {"p", r.language});
        b.ctx.globals.ProtocolFlavour = 1;
        openPort(b);
        T_frmParaSet_Kestrel w(b.ctx);
        w.show();
        auto* statusBar = child<QStatusBar>(w, "StatusBar1");
        ASSERT_TRUE(spinUntil([&] { return !w.busy() && statusBar->currentMessage().toStdString() == r.status; }));
        EXPECT_TRUE(b.f.ui.boxes.empty());
        EXPECT_EQ(child<QLabel>(w, "lblDensity")->text().toStdString(), r.density);
        EXPECT_EQ(child<QStatusBar>(w, "StatusBar1")->currentMessage().toStdString(), r.status);
        EXPECT_EQ(current(w, "cmbDensity"), "8");
        EXPECT_EQ(textOf(w, "txtBTName"), r.saveLoad ? "" : "Printer") << "the DPL model has no Bluetooth";
        EXPECT_EQ(tabShown(w, "tabsEthernetSetting"), r.ethernet);
        EXPECT_TRUE(tabShown(w, "tabsCOM"));
        EXPECT_EQ(child<QPushButton>(w, "btnSave")->isVisible(), r.saveLoad);
        EXPECT_EQ(child<QPushButton>(w, "btnLoad")->isVisible(), r.saveLoad);
        EXPECT_TRUE(child<QPushButton>(w, "btnSet")->isEnabled());

        // Client width 2 × pagecA left + its width; height: the lowest
        // button's bottom (the snapshot buttons go below when they do not
        // fit beside Set), the status bar and 6 pixels. Nothing overlaps the
        // page control, and no button another.
        auto* tabs = child<QTabWidget>(w, "pagecA");
        auto* set = child<QPushButton>(w, "btnSet");
        auto* close = child<QPushButton>(w, "btnClose");
        auto* status = child<QStatusBar>(w, "StatusBar1");
        int lowest = 0;
        std::vector<QPushButton*> shownButtons;
        for (const char* name :
             {"btnLoad", "btnSave", "btnRestoreSnapshot", "btnCompareSnapshots", "btnSet", "btnClose"})
            if (auto* b = child<QPushButton>(w, name); b->isVisible()) {
                lowest = std::max(lowest, b->geometry().bottom() + 1);
                for (QPushButton* other : shownButtons)
                    EXPECT_FALSE(b->geometry().intersects(other->geometry())) << name;
                shownButtons.push_back(b);
            }
        EXPECT_EQ(w.width(), 2 * tabs->x() + tabs->width());
        EXPECT_EQ(w.height(), lowest + status->height() + 6);
        EXPECT_GT(set->y(), tabs->geometry().bottom());
        EXPECT_LE(close->geometry().right(), tabs->geometry().right());
        EXPECT_GE(status->y(), set->geometry().bottom());

        const std::string shot = std::string("kestrel-") + (r.ethernet ? "network-" : "no-network-") +
                                 (r.saveLoad ? "print-area-" : "") + (r.language + 1);
        test::SaveScreenshot(w, shot);
        tabs->setCurrentWidget(child<QWidget>(w, r.ethernet ? "tabsEthernetSetting" : "tabsCOM"));
        test::SaveScreenshot(w, shot + "-tab2");
        tabs->setCurrentWidget(child<QWidget>(w, "tabsUserParaBt"));
        test::SaveScreenshot(w, shot + "-tab3");
        w.reject();
    }
}

// With the anti-adhesive setting offered, its row is laid out from the top
// of gpbBT on its own page, label, combo and note side by side; the note
// says whether the chosen time is the printer's.
TEST(KestrelWindow, AntiAdhesiveRowOnItsPage) {
    for (const char* language : {"-CN", "-EN"}) {
        SCOPED_TRACE(language);
        DiagnosticsBench b(models::kZL420T, "kestrel", {}, {"p", language});
        b.ctx.globals.ProtocolFlavour = 1;
        b.ctx.globals.Permissions["0135000001"] = 1;
        b.ctx.globals.Permissions["9902010002"] = 1;
        openPort(b);
        T_frmParaSet_Kestrel w(b.ctx);
        w.show();
        auto* statusBar = child<QStatusBar>(w, "StatusBar1");
        ASSERT_TRUE(spinUntil([&] {
            return !w.busy() && !statusBar->currentMessage().startsWith("正在") &&
                   !statusBar->currentMessage().startsWith("Reading:") && !statusBar->currentMessage().isEmpty();
        }));
        EXPECT_TRUE(tabShown(w, "tabsUserParaB"));
        auto* tabs = child<QTabWidget>(w, "pagecA");
        tabs->setCurrentWidget(child<QWidget>(w, "tabsUserParaB"));
        auto* lbl = child<QLabel>(w, "lblReleasePaper");
        auto* combo = child<QComboBox>(w, "cmbReleasePaper");
        auto* tip = child<QLabel>(w, "txtTip_ReleasePaper");
        EXPECT_EQ(combo->currentText().toStdString(), "30");
        EXPECT_EQ(lbl->y(), child<QWidget>(w, "gpbBT")->y());
        EXPECT_EQ(combo->y(), lbl->y());
        EXPECT_LT(lbl->geometry().right(), combo->x());
        EXPECT_LT(combo->geometry().right(), tip->x());
        EXPECT_TRUE(child<QLabel>(w, "txtSupport_ReleasePaper")->isHidden());
        const QString kept = tip->text();
        combo->setCurrentIndex(5);
        emit combo->activated(5);
        EXPECT_NE(tip->text(), kept);
        test::SaveScreenshot(w, std::string("kestrel-anti-adhesive-") + (language + 1));
        w.reject();
    }
}

// Set sends the changes, saves and resets; the form closes without a box.
// A refused address keeps it open and sends nothing.
TEST(KestrelWindow, SetWritesSavesResetsAndCloses) {
    DiagnosticsBench b(models::kZL420T, "kestrel,savefirst=1");
    b.ctx.globals.ProtocolFlavour = 1;
    openPort(b);
    T_frmParaSet_Kestrel w(b.ctx);
    w.show();
    ASSERT_TRUE(spinUntil([&] { return textOf(w, "txtBTName") == "Printer"; }));
    ASSERT_TRUE(spinUntil([&] { return !w.busy(); }));
    child<QLineEdit>(w, "txtIP1")->setText("300");
    const std::size_t before = b.journalSize();
    child<QPushButton>(w, "btnSet")->click();
    ASSERT_TRUE(spinUntil([&] { return !w.busy(); }));
    ASSERT_EQ(b.f.ui.boxes.size(), 1u);
    EXPECT_EQ(b.f.ui.boxes[0].text, "IP地址每一段必须是0到255的数字。");
    EXPECT_EQ(b.journalSize(), before) << "nothing sent";
    EXPECT_TRUE(w.isVisible());

    child<QLineEdit>(w, "txtIP1")->setText("127");
    child<QComboBox>(w, "cmbDensity")->setCurrentIndex(11);
    auto* tearOff = child<QLineEdit>(w, "txtTearOff");
    tearOff->setText("500");
    emit tearOff->editingFinished();
    EXPECT_EQ(textOf(w, "txtTearOff"), "120") << "clamped on leaving the edit";
    child<QPushButton>(w, "btnSet")->click();
    ASSERT_TRUE(spinUntil([&] { return !w.busy(); }));
    EXPECT_EQ(b.f.ui.boxes.size(), 1u) << "a good Set shows nothing";
    EXPECT_FALSE(w.isVisible());
    const auto sent = b.journalFrom(before);
    ASSERT_GE(sent.size(), 2u);
    EXPECT_EQ(sent[sent.size() - 2], "do save_param");
    EXPECT_EQ(sent.back(), "do reset_printer");
    b.printer->connect();
    EXPECT_EQ(b.printer->setting("density"), "11") << "saved before the reset";
    EXPECT_EQ(b.printer->setting("tear_off"), "120");
}

// Save and load through the buttons (the file dialogs answered by the test).
TEST(KestrelWindow, SavesAndLoadsTheSettingsFile) {
    DiagnosticsBench b(models::kZL440D, "kestrel-dpl");
    b.ctx.globals.ProtocolFlavour = 1;
    openPort(b);
    T_frmParaSet_Kestrel w(b.ctx);
    const std::string file = (b.f.env.root() / "area.ini").string();
    w.setFileChooser([&](bool) { return QString::fromStdString(file); });
    w.show();
    ASSERT_TRUE(spinUntil([&] { return textOf(w, "txtTearOff") == "30"; }));
    ASSERT_TRUE(spinUntil([&] { return !w.busy(); }));
    child<QLineEdit>(w, "txtZPrintWidth")->setText("60");
    child<QPushButton>(w, "btnSave")->click();
    ASSERT_EQ(b.f.ui.boxes.size(), 1u);
    EXPECT_EQ(b.f.ui.boxes[0].text, "参数已保存。");
    child<QLineEdit>(w, "txtZPrintWidth")->setText("10");
    child<QPushButton>(w, "btnLoad")->click();
    EXPECT_EQ(textOf(w, "txtZPrintWidth"), "60");
    EXPECT_EQ(b.f.ui.boxes.size(), 1u);
    w.reject();
}

// Clearing a row forgets its widgets without destroying them; a later
// layout of the manager leaves them where they are.
TEST(KestrelWindow, ClearingARowKeepsItsWidgets) {
    QWidget window;
    auto* label = new QLabel("a", &window);
    auto* edit = new QLineEdit(&window);
    label->move(10, 40);
    std::string placed;
    TObj_Ult_PrtParaManage rows([&](const std::string& lines) { placed = lines; });
    TObj_Ult_PrtPara& row = rows.AddRow("row", 21);
    row.AddControl(QtRowControl::of(label));
    row.AddControl(QtRowControl::of(edit));
    EXPECT_EQ(rows.Layout(8), 35);
    EXPECT_EQ(placed, "\r\nrow,Top:8,TheHeight:21,SpaceOfHeight:6,sum:27");
    row.Clear();
    EXPECT_TRUE(row.controls().empty());
    EXPECT_EQ(window.findChildren<QWidget*>().size(), 2);
    label->move(10, 77);
    rows.Layout(8);
    EXPECT_EQ(label->y(), 77) << "no longer placed by the row";
    rows.Clear();
    EXPECT_EQ(window.findChildren<QWidget*>().size(), 2);
}

// The parameter button opens the Kestrel form for the large label family
// and the reduced form for its sibling, each reading through the port it
// opened.
TEST(KestrelWindow, OpenedByTheParameterButton) {
    struct Row {
        const char* model;
        const char* setup;
        const char* form;
    } rows[] = {{models::kZL420T, "kestrel", "T_frmParaSet_Kestrel"},
                {models::kZL620P, "plover", "T_frmParaSet_Plover"}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.form);
        DiagnosticsBench b(r.model, r.setup);
        T_frmMain_Label window(b.ctx);
        window.show();
        std::string opened, density;
        QTimer watch;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            auto* form = qobject_cast<T_frmParaSet_Kestrel*>(QApplication::activeModalWidget());
            if (!form || form->busy() || current(*form, "cmbDensity") != "8") return;
            opened = form->objectName().toStdString();
            density = current(*form, "cmbDensity");
            watch.stop();
            form->reject();
        });
        watch.start(10);
        child<QPushButton>(window, "btnParameterSetting")->click();
        ASSERT_TRUE(spinUntil([&] { return !opened.empty() && !window.printerJobs().busy(); }));
        EXPECT_EQ(opened, r.form);
        EXPECT_EQ(density, "8");
        ASSERT_TRUE(spinUntil([&] { return b.portClosed(); })) << "the port is closed after the form";
    }
}
