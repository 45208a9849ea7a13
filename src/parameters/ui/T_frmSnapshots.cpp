/*
 * Shows the selected printer's settings snapshots in a modal dialog whose mode is fixed at
 * construction. The constructor builds the widgets, hides what the mode does not use and fills the
 * list from ListSnapshots. loadSelected turns the selected rows back into loaded snapshots, oldest
 * first. Restore checks one snapshot with SnapshotRefusal, asks, then runs RestoreSnapshot as a
 * JobDialog job that writes into the shared restored_ result, which jobEnded reads on the window's
 * thread. Compare diffs two snapshots with CompareSnapshots into the second list, and
 * MakeSnapshotButtons gives a parameter form the two buttons that open this dialog.
 */
#include "parameters/ui/T_frmSnapshots.h"

#include <QBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <functional>

#include "context/AppContext.h"
#include "core/TextFiles.h"
#include "core/ui/WidgetHelpers.h"

namespace zarvo {

namespace {
constexpr int kWidth = 560;
constexpr int kListHeight = 160;
constexpr int kChangesHeight = 200;
}  // namespace

T_frmSnapshots::T_frmSnapshots(AppContext& ctx, ParameterForm form, Mode mode, QWidget* parent)
    : JobDialog(parent), ctx_(ctx), form_(form), mode_(mode), restored_(std::make_shared<SnapshotRestored>()) {
    setObjectName("T_frmSnapshots");
    setModal(true);
    const bool compare = mode == Mode::Compare;
    lblList = named<QLabel>(this, "lblList");
    lstSnapshots = named<QTreeWidget>(this, "lstSnapshots");
    lstSnapshots->setColumnCount(3);
    lstSnapshots->setRootIsDecorated(false);
    // Compare needs two rows picked, so only that mode allows more than one selection.
    lstSnapshots->setSelectionMode(compare ? QAbstractItemView::MultiSelection : QAbstractItemView::SingleSelection);
    lstSnapshots->setMinimumHeight(kListHeight);
    lblChanges = named<QLabel>(this, "lblChanges");
    lstChanges = named<QTreeWidget>(this, "lstChanges");
    lstChanges->setColumnCount(3);
    lstChanges->setRootIsDecorated(false);
    lstChanges->setMinimumHeight(kChangesHeight);
    btnRestore = named<QPushButton>(this, "btnRestore");
    btnCompare = named<QPushButton>(this, "btnCompare");
    btnClose = named<QPushButton>(this, "btnClose");
    connect(btnRestore, &QPushButton::clicked, this, &T_frmSnapshots::btnRestoreClick);
    connect(btnCompare, &QPushButton::clicked, this, &T_frmSnapshots::btnCompareClick);
    connect(btnClose, &QPushButton::clicked, this, &T_frmSnapshots::close);
    btnRestore->setVisible(!compare);
    btnCompare->setVisible(compare);
    lblChanges->setVisible(compare);
    lstChanges->setVisible(compare);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton* b : {btnRestore, btnCompare, btnClose}) buttons->addWidget(b);
    auto* all = new QVBoxLayout(this);
    for (QWidget* w : std::initializer_list<QWidget*>{lblList, lstSnapshots, lblChanges, lstChanges}) all->addWidget(w);
    all->addLayout(buttons);
    // The width is fixed; the height is whatever the layout asks for.
    resize(kWidth, sizeHint().height());
    // Header labels are set before fillList, whose ResizeToContents also sizes columns by their
    // header text.
    InitLanguage();
    fillList();
}

// Calls stopJobs before the members go; the restore job holds a reference to ctx_ and its own
// share of restored_.
T_frmSnapshots::~T_frmSnapshots() { stopJobs(); }

QString T_frmSnapshots::text(const char* key) const { return q(ctx_.Text(key)); }

void T_frmSnapshots::InitLanguage() {
    setWindowTitle(text("FormSnapshots_Caption"));
    lstSnapshots->setHeaderLabels(
        {text("FormSnapshots_colDate"), text("FormSnapshots_colForm"), text("FormSnapshots_colFile")});
    lstChanges->setHeaderLabels(
        {text("FormSnapshots_colSetting"), text("FormSnapshots_colBefore"), text("FormSnapshots_colAfter")});
    btnRestore->setText(text("FormSnapshots_btnRestore"));
    btnCompare->setText(text("FormSnapshots_btnCompare"));
    btnClose->setText(text("FormSnapshots_btnClose"));
}

void T_frmSnapshots::fillList() {
    // entries_ keeps the same order as the rows, so row i is entries_[i]; loadSelected relies on
    // this.
    entries_ = ListSnapshots(SnapshotsRootOf(ctx_), PrinterIdentity(ctx_));
    lstSnapshots->clear();
    for (const SnapshotListEntry& e : entries_)
        lstSnapshots->addTopLevelItem(new QTreeWidgetItem({q(e.date), q(e.form), q(e.path.filename().string())}));
    lstSnapshots->header()->resizeSections(QHeaderView::ResizeToContents);
    lblList->setText(text(entries_.empty() ? "FormSnapshots_lblNone" : "FormSnapshots_lblList"));
    if (!entries_.empty()) lstSnapshots->setCurrentItem(lstSnapshots->topLevelItem(0));
}

std::vector<SettingsSnapshot> T_frmSnapshots::loadSelected() {
    std::vector<SettingsSnapshot> out;
    // Oldest first, so a comparison reads from the earlier to the later one.
    for (int row = lstSnapshots->topLevelItemCount() - 1; row >= 0; --row) {
        if (!lstSnapshots->topLevelItem(row)->isSelected()) continue;
        SnapshotLoaded loaded = LoadSnapshot(entries_[row].path, [this](const std::string& k) { return ctx_.Text(k); });
        // One file that fails to load shows its error and empties the whole result, so callers
        // never get a partial pair.
        if (!loaded.snapshot) {
            ctx_.MsgError(loaded.error);
            return {};
        }
        out.push_back(std::move(*loaded.snapshot));
    }
    return out;
}

void T_frmSnapshots::btnRestoreClick() {
    if (busy()) return;
    // Restore needs exactly one selected row; otherwise only a hint is shown.
    if (lstSnapshots->selectedItems().size() != 1) return ctx_.MsgInfo(ctx_.Text("FormSnapshots_MsgPickOne"));
    std::vector<SettingsSnapshot> picked = loadSelected();
    // Empty means loadSelected already showed the load error.
    if (picked.empty()) return;
    const auto say = [this](const std::string& k) { return ctx_.Text(k); };
    // The snapshot is checked against the current model name and this form's name; any refusal
    // text is shown and nothing is written.
    if (auto refusal = SnapshotRefusal(picked[0], ctx_.globals.PrtDefName, ParameterFormName(form_), say))
        return ctx_.MsgError(*refusal);
    if (!ctx_.MsgConfirm(replaceAll(ctx_.Text(snapshotkey::kConfirmRestore), "{0}", picked[0].date))) return;
    // Stays disabled until jobEnded, so a second restore cannot be started while one runs.
    btnRestore->setEnabled(false);
    // The job gets copies of the form, the snapshot and the restored_ pointer, and writes its
    // result only through that pointer.
    startJob("restore snapshot", [&ctx = ctx_, form = form_, snapshot = picked[0], out = restored_] {
        *out = RestoreSnapshot(ctx, form, snapshot);
    });
}

void T_frmSnapshots::jobEnded(const JobEnding&) {
    btnRestore->setEnabled(true);
    // When closeIfAsked returns true the window is closing, so no messages are shown.
    if (closeIfAsked()) return;
    for (const FormMessage& m : restored_->messages) {
        if (m.kind == FormMessage::Kind::Info) ctx_.MsgInfo(m.text);
        else ctx_.MsgError(m.text);
    }
    // Accepted only on success; MakeSnapshotButtons runs its restored callback only on that
    // result.
    if (restored_->ok) finish(QDialog::Accepted);
}

void T_frmSnapshots::btnCompareClick() {
    // Compare needs exactly two selected rows.
    if (lstSnapshots->selectedItems().size() != 2) return ctx_.MsgInfo(ctx_.Text("FormSnapshots_MsgPickTwo"));
    const std::vector<SettingsSnapshot> picked = loadSelected();
    // Fewer than two means a load error was already shown.
    if (picked.size() != 2) return;
    // picked[0] is the older snapshot, so its values fill the Before column and picked[1]'s fill
    // After.
    const std::vector<SnapshotChange> changes = CompareSnapshots(picked[0], picked[1]);
    lstChanges->clear();
    for (const SnapshotChange& c : changes)
        lstChanges->addTopLevelItem(new QTreeWidgetItem({q(c.key), q(c.before), q(c.after)}));
    lstChanges->header()->resizeSections(QHeaderView::ResizeToContents);
    // With 3 changes, "{0}" in the label text becomes "3".
    lblChanges->setText(changes.empty()
                            ? text("FormSnapshots_lblNoChanges")
                            : text("FormSnapshots_lblChanges").replace("{0}", QString::number(changes.size())));
}

// Each click builds a fresh modal dialog on the stack, parented to the form, and exec blocks until
// it closes. Compare mode never starts a job, so it never ends Accepted and never runs restored.
SnapshotButtons MakeSnapshotButtons(QWidget* form, AppContext& ctx, ParameterForm which,
                                    std::function<void()> restored) {
    auto open = [form, &ctx, which, restored](T_frmSnapshots::Mode mode) {
        T_frmSnapshots dialog(ctx, which, mode, form);
        if (dialog.exec() == QDialog::Accepted && restored) restored();
    };
    auto button = [&](const char* name, const char* key, T_frmSnapshots::Mode mode) {
        auto* b = named<QPushButton>(form, name);
        b->setText(q(ctx.Text(key)));
        // The slot holds its own copy of open, and with it of restored, for as long as the
        // connection lives.
        QObject::connect(b, &QPushButton::clicked, form, [open, mode] { open(mode); });
        return b;
    };
    return {button("btnRestoreSnapshot", "FormParaSet_btnRestoreSnapshot", T_frmSnapshots::Mode::Restore),
            button("btnCompareSnapshots", "FormParaSet_btnCompareSnapshots", T_frmSnapshots::Mode::Compare)};
}

}  // namespace zarvo
