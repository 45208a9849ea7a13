/*
 * A dialog that shows the TraceRing's records as formatted text with a count, saves that text to a
 * file, and clears the ring. The view is rebuilt only when the window opens, when Refresh is
 * pressed, and after Clear, never as new records arrive.
 */
#include "connection/ui/TfrmTrafficTrace.h"

#include <QFileDialog>
#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include "connection/TrafficTrace.h"
#include "context/AppContext.h"
#include "core/TextFiles.h"
#include "core/ui/WidgetHelpers.h"

namespace zarvo {

TfrmTrafficTrace::TfrmTrafficTrace(AppContext& ctx, TraceRing& ring, QWidget* parent)
    : QDialog(parent), ctx_(ctx), ring_(ring) {
    setObjectName("TfrmTrafficTrace");
    setWindowTitle(q(text("FormTrafficTrace_Caption")));
    memTrace = named<QPlainTextEdit>(this, "memTrace");
    memTrace->setReadOnly(true);
    memTrace->setLineWrapMode(QPlainTextEdit::NoWrap);
    memTrace->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    lblCount = named<QLabel>(this, "lblCount");
    btnRefresh = named<QPushButton>(this, "btnRefresh");
    btnSave = named<QPushButton>(this, "btnSave");
    btnClear = named<QPushButton>(this, "btnClear");
    btnClose = named<QPushButton>(this, "btnClose");
    btnRefresh->setText(q(text("FormTrafficTrace_btnRefresh")));
    btnSave->setText(q(text("FormTrafficTrace_btnSave")));
    btnClear->setText(q(text("FormTrafficTrace_btnClear")));
    btnClose->setText(q(text("Lang00010023")));

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(lblCount, 1);
    for (QPushButton* b : {btnRefresh, btnSave, btnClear, btnClose}) buttons->addWidget(b);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memTrace, 1);
    layout->addLayout(buttons);
    resize(860, 520);

    connect(btnRefresh, &QPushButton::clicked, this, &TfrmTrafficTrace::btnRefreshClick);
    connect(btnSave, &QPushButton::clicked, this, &TfrmTrafficTrace::btnSaveClick);
    connect(btnClear, &QPushButton::clicked, this, &TfrmTrafficTrace::btnClearClick);
    connect(btnClose, &QPushButton::clicked, this, &QDialog::close);
    // Save asks chooseFile_ for a file name; here it is a save dialog filtered to *.txt, and an
    // empty name cancels the save.
    chooseFile_ = [this] {
        return QFileDialog::getSaveFileName(this, q(text("FormTrafficTrace_btnSave")), QString(),
                                            QStringLiteral("*.txt"));
    };
    btnRefreshClick();
}

std::string TfrmTrafficTrace::text(const char* key) const { return ctx_.Text(key); }

void TfrmTrafficTrace::btnRefreshClick() {
    // The snapshot is a copy, so the ring's lock is not held while the text is formatted.
    const auto records = ring_.snapshot();
    std::string all;
    for (const TraceRecord& r : records) all += FormatTraceRecord(r);
    memTrace->setPlainText(q(all));
    memTrace->verticalScrollBar()->setValue(memTrace->verticalScrollBar()->maximum());
    std::string count = text("FormTrafficTrace_lblCount");
    const std::string n = std::to_string(records.size());
    // Only the first "{0}" is replaced: "{0} records" with 12 records gives "12 records"; a text
    // without the placeholder gets the number put in front.
    if (auto at = count.find("{0}"); at != std::string::npos) count.replace(at, 3, n);
    else count = n + " " + count;
    lblCount->setText(q(count));
}

// The file gets the shown text, so records added since the last refresh are left out of it.
void TfrmTrafficTrace::btnSaveClick() {
    const QString file = chooseFile_ ? chooseFile_() : QString();
    if (file.isEmpty()) return;
    // What the window shows, as it shows it: the records are already masked.
    if (IoResult r = writeFileAtomic(file.toStdString(), memTrace->toPlainText().toStdString()); !r)
        ctx_.MsgError(text("FormTrafficTrace_MsgSaveFailed") + "\n" + r.error);
}

// Refreshed right after clearing, so the view and the count show the empty ring.
void TfrmTrafficTrace::btnClearClick() {
    ring_.clear();
    btnRefreshClick();
}

}  // namespace zarvo
