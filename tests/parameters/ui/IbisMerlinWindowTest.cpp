// The Ibis form's rows, enabling, speed list and failed read, and the Merlin
// form's protocol type note, on the offscreen platform against in-process
// printers, controls found by their component names.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTimer>

#include "catalogue/ModelNames.h"
#include "diagnostics/DiagnosticsBench.h"
#include "parameters/ui/T_frmParaSet_Ibis.h"
#include "parameters/ui/T_frmParaSet_Merlin.h"
#include "support/ui/Screenshot.h"
#include "support/ui/WidgetTests.h"

using namespace zarvo;
using zarvo::test::child;
using zarvo::test::DiagnosticsBench;
using zarvo::test::spinUntil;
namespace m = zarvo::models;

namespace {

bool opened(BlockFormWindow& w) {
    w.show();
    return spinUntil([&] { return !w.busy(); });
}

// The main widget of each row, in display order.
const char* const kRowWidgets[] = {"gpbBluetooth",   "cmbDensity",   "cmbHeatAdj",          "cmbDetectMode",
                                   "cmbPrintSpeed",  "cmbCodepage",  "txtVOrigin",          "txtHOrigin",
                                   "txtPrintToStop", "txtStopPrint", "gpbReprintWhenError", "gpbPrintReprint",
                                   "pnlTool"};

std::vector<std::string> visibleRows(QWidget& w) {
    std::vector<std::string> out;
    for (const char* name : kRowWidgets) {
        auto* widget = w.findChild<QWidget*>(name);
        if (widget && widget->isVisible()) out.emplace_back(name);
    }
    return out;
}

}  // namespace

// Rows a model lacks take no room: the visible rows stand 6 pixels apart from
// the top of the Bluetooth group, and the form is as large as its rows.
TEST(IbisWindow, RowsOfEachModelAreStackedAndTheFormSizedToThem) {
    struct Row {
        int n;
        const char* model;
        std::vector<std::string> rows;
    } rows[] = {
        {1,
         m::kZM310BT,
         {"gpbBluetooth", "cmbDensity", "cmbHeatAdj", "cmbDetectMode", "cmbPrintSpeed", "gpbPrintReprint", "pnlTool"}},
        {2,
         m::kZM310,
         {"cmbDensity", "cmbHeatAdj", "cmbDetectMode", "cmbPrintSpeed", "cmbCodepage", "txtVOrigin", "txtHOrigin",
          "txtPrintToStop", "txtStopPrint", "gpbReprintWhenError", "pnlTool"}},
    };
    for (const Row& r : rows)
        for (const char* language : {"-CN", "-EN"}) {
            SCOPED_TRACE("row " + std::to_string(r.n) + " " + language);
            DiagnosticsBench b(r.model, "ibis", {}, {"p", language});
            T_frmParaSet_Ibis w(b.ctx);
            ASSERT_TRUE(opened(w));
            EXPECT_EQ(visibleRows(w), r.rows);
            EXPECT_EQ(w.findChild<QLineEdit*>("txtBluetoothPassword") != nullptr, r.n == 1);
            int top = 8;
            for (const std::string& name : r.rows) {
                auto* widget = w.findChild<QWidget*>(name.c_str());
                EXPECT_EQ(widget->y(), top) << name;
                top += widget->height() + 6;
            }
            auto* pnlA = child<QWidget>(w, "pnlA");
            auto* pagecA = child<QTabWidget>(w, "pagecA");
            EXPECT_EQ(pnlA->height(), top);
            EXPECT_EQ(pagecA->height(), 25 + pnlA->y() + pnlA->height());
            EXPECT_EQ(w.height(), pagecA->y() + pagecA->height());
            EXPECT_EQ(w.width(), 2 * pnlA->x() + pnlA->width());
            EXPECT_FALSE(pagecA->tabText(0).isEmpty());
            test::SaveScreenshot(w, std::string("T_frmParaSet_Ibis-") + (r.n == 1 ? "BT" : "") + language);
        }
}

// The reprint groups follow the detect mode, and stay disabled for the
// models of "ReprintDisenable" (the shipped list names the ZM-310).
TEST(IbisWindow, ReprintGroupsFollowTheDetectModeAndTheLockList) {
    {
        DiagnosticsBench b(m::kZM310BT, "ibis");
        T_frmParaSet_Ibis w(b.ctx);
        ASSERT_TRUE(opened(w));
        auto* detect = child<QComboBox>(w, "cmbDetectMode");
        auto* notice = child<QGroupBox>(w, "gpbPrintReprint");
        EXPECT_EQ(detect->currentIndex(), 1) << "the printer's black mark";
        EXPECT_TRUE(notice->isEnabled());
        detect->setCurrentIndex(0);
        EXPECT_FALSE(notice->isEnabled());
        detect->setCurrentIndex(2);
        EXPECT_TRUE(notice->isEnabled());
    }
    {
        DiagnosticsBench b(m::kZM310, "ibis");
        T_frmParaSet_Ibis w(b.ctx);
        ASSERT_TRUE(opened(w));
        EXPECT_TRUE(w.model().reprintLocked);
        EXPECT_EQ(child<QComboBox>(w, "cmbDetectMode")->currentIndex(), 1);
        EXPECT_FALSE(child<QGroupBox>(w, "gpbReprintWhenError")->isEnabled());
        EXPECT_TRUE(child<QComboBox>(w, "cmbDensity")->isEnabled());
    }
}

// The speed list is built for the entry's own name when that name is in the
// Ibis speed list, otherwise for the base model.
TEST(IbisWindow, SpeedListIsBuiltForTheEntryNameOfItsFeatureList) {
    struct Row {
        int n;
        const char* defName;
        const char* basName;
        bool byEntry;
    } rows[] = {
        {1, m::kZM310BT, m::kZL208, true},
        {2, m::kZM310, m::kZM310BT, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("row " + std::to_string(r.n));
        DiagnosticsBench b(r.defName, "ibis");
        b.ctx.globals.PrtBasName = r.basName;
        T_frmParaSet_Ibis w(b.ctx);
        auto* speed = child<QComboBox>(w, "cmbPrintSpeed");
        std::vector<std::string> items;
        for (int i = 0; i < speed->count(); ++i) items.push_back(speed->itemText(i).toStdString());
        const auto& lists = b.ctx.zarvVar->printSpeedLists;
        const auto expected = lists.Items(b.ctx.settings, r.byEntry ? r.defName : r.basName);
        EXPECT_EQ(items, expected);
        EXPECT_NE(lists.Items(b.ctx.settings, r.defName), lists.Items(b.ctx.settings, r.basName))
            << "the row tells the two names apart";
    }
}

// A failed read shows its error and leaves the form open with btnSet
// disabled; nothing is written.
TEST(IbisWindow, FailedReadDisablesSetAndKeepsTheFormOpen) {
    DiagnosticsBench b(m::kZM310BT, "ibis,badsum=1");
    const ParameterBlock before = b.printer->profile().parameterBlock;
    T_frmParaSet_Ibis w(b.ctx);
    ASSERT_TRUE(opened(w));
    ASSERT_EQ(b.f.ui.boxes.size(), 1u);
    EXPECT_EQ(b.f.ui.boxes[0].text, b.ctx.Text("_Err_CheckSum"));
    EXPECT_FALSE(w.findChild<QTimer*>("Timer1")->isActive());
    auto* set = child<QPushButton>(w, "btnSet");
    EXPECT_FALSE(set->isEnabled());
    w.btnSetClick();
    EXPECT_FALSE(w.busy()) << "no block, nothing to write";
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(b.f.ui.boxes.size(), 1u);
    EXPECT_EQ(b.printer->profile().parameterBlock, before);
    EXPECT_TRUE(b.portClosed());
}

// Without the permission switch the one model whose byte 61 is an item
// index shows the protocol type disabled with its note, and Set gives the
// byte back; with the switch the combo may be changed and has no note;
// other models show no protocol type.
TEST(MerlinWindow, ProtocolTypeNoteAndByte61) {
    struct Row {
        int n;
        const char* model;
        int permission;
        bool combo, enabled, note;
    } rows[] = {
        {1, m::kZM285, 0, true, false, true},
        {2, m::kZM285, 1, true, true, false},
        {3, m::kZM280, 0, false, false, false},
    };
    for (const Row& r : rows)
        for (const char* language : {"-CN", "-EN"}) {
            SCOPED_TRACE("row " + std::to_string(r.n) + " " + language);
            DiagnosticsBench b(r.model, "merlin", {}, {"p", language});
            b.ctx.globals.Permissions["0142030002"] = r.permission;
            const ParameterBlock before = b.printer->profile().parameterBlock;
            T_frmParaSet_Merlin w(b.ctx);
            ASSERT_TRUE(opened(w));
            auto* combo = w.findChild<QComboBox*>("cmbProtocolType");
            ASSERT_EQ(combo != nullptr, r.combo);
            auto* note = w.findChild<QLabel*>("lblProtocolTypeNote");
            EXPECT_EQ(note != nullptr && note->isVisible(), r.note);
            if (combo) {
                EXPECT_EQ(combo->isEnabled(), r.enabled);
            }
            if (note) {
                EXPECT_EQ(note->text().toStdString(), b.ctx.Text("Lang_Pos_00010003_11"));
            }
            if (r.n == 1) {
                EXPECT_EQ(combo->currentIndex(), before[61] < combo->count() ? before[61] : 0) << "byte 61 is the item";
                test::SaveScreenshot(w, std::string("T_frmParaSet_Merlin-note") + language);
            }
            child<QPushButton>(w, "btnSet")->click();
            ASSERT_TRUE(spinUntil([&] { return !w.isVisible(); }));
            EXPECT_EQ(b.printer->profile().parameterBlock, before);
        }
}
