// The settings snapshot dialog of the parameter forms: the printer's
// snapshots listed, two compared, one restored after the question.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

#include "catalogue/ModelNames.h"
#include "core/TextFiles.h"
#include "diagnostics/DiagnosticsBench.h"
#include "parameters/ui/BlockFormWindow.h"
#include "parameters/ui/T_frmParaSet_Godwit.h"
#include "parameters/ui/T_frmParaSet_Kestrel.h"
#include "parameters/ui/T_frmSnapshots.h"
#include "support/ui/Screenshot.h"
#include "support/ui/WidgetTests.h"

using namespace zarvo;
using zarvo::test::child;
using zarvo::test::DiagnosticsBench;
using zarvo::test::spinUntil;

namespace {

// Two snapshots of the bench's printer an hour apart, the later one with
// another density and Bluetooth name.
void keepTwo(DiagnosticsBench& b) {
    // Reads the current Kestrel values from the bench printer. The test stops here if no snapshot
    // could be taken.
    SnapshotTaken taken = TakeSnapshot(b.ctx, ParameterForm::Kestrel);
    ASSERT_EQ(taken.status, SnapshotTaken::Status::Taken) << taken.error;
    const auto root = SnapshotsRootOf(b.ctx);
    ASSERT_TRUE(StoreSnapshot(root, taken.snapshot, b.clock.wallNow()).error.empty());
    // Only these two keys are changed, so the two stored snapshots differ in exactly two values.
    for (auto& [key, value] : taken.snapshot.values) {
        if (key == "cmbDensity") value = "3";
        if (key == "txtBTName") value = "Shop-7";
    }
    // The second snapshot gets its own date string, which the restore message later quotes.
    taken.snapshot.date = "2025-07-01 01:00:00";
    // It is stored one hour after the first, which puts it at row 0 of the list.
    ASSERT_TRUE(StoreSnapshot(root, taken.snapshot, b.clock.wallNow() + std::chrono::hours(1)).error.empty());
}

// Clears the selection first, so each call leaves exactly the given rows selected.
void select(T_frmSnapshots& w, std::initializer_list<int> rows) {
    auto* list = child<QTreeWidget>(w, "lstSnapshots");
    list->clearSelection();
    for (int row : rows) list->topLevelItem(row)->setSelected(true);
}

}  // namespace

TEST(SnapshotDialog, ComparesTwoSnapshotsInEachLanguage) {
    for (const char* language : {"-CN", "-EN"}) {
        SCOPED_TRACE(language);
        DiagnosticsBench b(models::kZL420T, "kestrel", {}, {"p", language});
        keepTwo(b);
        T_frmSnapshots w(b.ctx, ParameterForm::Kestrel, T_frmSnapshots::Mode::Compare);
        w.show();
        // Two stored snapshots give two entries, and in Compare mode the Restore button is hidden.
        ASSERT_EQ(w.entries().size(), 2u);
        EXPECT_FALSE(child<QPushButton>(w, "btnRestore")->isVisible());
        select(w, {0, 1});
        child<QPushButton>(w, "btnCompare")->click();
        auto* changes = child<QTreeWidget>(w, "lstChanges");
        // Only the density and the Bluetooth name differ, so there are two change rows. Column 2
        // holds the values of the later snapshot.
        ASSERT_EQ(changes->topLevelItemCount(), 2);
        EXPECT_EQ(changes->topLevelItem(0)->text(0).toStdString(), "cmbDensity");
        EXPECT_EQ(changes->topLevelItem(0)->text(2).toStdString(), "3");
        EXPECT_EQ(changes->topLevelItem(1)->text(2).toStdString(), "Shop-7");
        EXPECT_FALSE(w.windowTitle().isEmpty());
        test::SaveScreenshot(w, std::string("T_frmSnapshots_compare") + (language[1] == 'C' ? "_zh" : "_en"));

        // A single selected row is not enough to compare, so the click shows the pick-two message
        // instead.
        select(w, {0});
        child<QPushButton>(w, "btnCompare")->click();
        EXPECT_EQ(b.f.ui.boxes.back().text, b.ctx.Text("FormSnapshots_MsgPickTwo"));
    }
}

// Restore asks first; "no" sends nothing, "yes" writes the snapshot and closes.
TEST(SnapshotDialog, RestoreAsksThenWritesTheSnapshot) {
    DiagnosticsBench b(models::kZL420T, "kestrel", {}, {"p", "-EN"});
    keepTwo(b);
    T_frmSnapshots w(b.ctx, ParameterForm::Kestrel, T_frmSnapshots::Mode::Restore);
    w.show();
    test::SaveScreenshot(w, "T_frmSnapshots_restore_en");
    EXPECT_FALSE(child<QTreeWidget>(w, "lstChanges")->isVisible());
    select(w, {0});  // the later one: density 3, name "Shop-7"

    // The printer's received count is kept so the test can show that answering no sends nothing.
    const std::size_t sent = b.printer->received().size();
    // The next question is answered Cancel, which counts as no.
    b.f.ui.answer(MsgAnswer::Cancel);
    child<QPushButton>(w, "btnRestore")->click();
    ASSERT_TRUE(spinUntil([&] { return !w.busy(); }));
    EXPECT_EQ(b.printer->received().size(), sent);
    EXPECT_TRUE(w.isVisible());

    // This time the restore goes through: the dialog closes accepted and the printer holds the
    // later snapshot's name.
    child<QPushButton>(w, "btnRestore")->click();
    ASSERT_TRUE(spinUntil([&] { return !w.busy() && !w.isVisible(); }));
    EXPECT_EQ(w.result(), QDialog::Accepted);
    EXPECT_EQ(b.printer->setting("bt_name"), "Shop-7");
    // The confirmation puts the restored snapshot's date in place of {0}.
    EXPECT_TRUE(b.f.ui.shown(replaceAll(b.ctx.Text("Snapshot_MsgRestored"), "{0}", "2025-07-01 01:00:00")));
}

// Both kinds of parameter form carry the two buttons.
TEST(SnapshotDialog, TheFormsHaveTheSnapshotButtons) {
    // Each form gets its own bench because they use different models and setups. The forms are
    // built but never shown.
    DiagnosticsBench kv(models::kZL420T, "kestrel", {}, {"p", "-EN"});
    T_frmParaSet_Kestrel kestrel(kv.ctx);
    DiagnosticsBench block(models::kZL400G, "godwit", {}, {"p", "-EN"});
    T_frmParaSet_Godwit godwit(block.ctx);
    for (QWidget* form : std::initializer_list<QWidget*>{&kestrel, &godwit}) {
        for (const char* name : {"btnRestoreSnapshot", "btnCompareSnapshots"})
            EXPECT_FALSE(child<QPushButton>(*form, name)->text().isEmpty()) << name;
    }
}
