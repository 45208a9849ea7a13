/*
 * Shows a label-size form (width 50, height 30 by default) with one button that runs ScanTest::Run
 * as a JobDialog job. The job writes its result into the shared result_ cell, which starts as
 * Refused and is what lastResult() returns. showBusy disables the inputs while busy() is true.
 * jobEnded enables them again, then closes the dialog if a close was asked for during the job.
 */
#include "testprint/ui/T_frmScanTest.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "context/AppContext.h"
#include "core/ui/LanguageFontApplier.h"
#include "core/ui/WidgetHelpers.h"

namespace zarvo {

T_frmScanTest::T_frmScanTest(AppContext& ctx, QWidget* parent)
    : JobDialog(parent),
      ctx_(ctx),
      logic_(std::make_shared<ScanTest>(RfidScanContext::Of(ctx))),
      result_(std::make_shared<ScanTestResult>(ScanTestResult::Refused)) {
    setObjectName("T_frmScanTest");
    setModal(true);
    lblPrintWidth = named<QLabel>(this, "lblPrintWidth");
    edtPrintWidth = named<QLineEdit>(this, "edtPrintWidth");
    edtPrintWidth->setText("50");
    lblMaxWidth = named<QLabel>(this, "lblMaxWidth");
    lblPrintHeight = named<QLabel>(this, "lblPrintHeight");
    edtPrintHeight = named<QLineEdit>(this, "edtPrintHeight");
    edtPrintHeight->setText("30");
    for (QLineEdit* e : {edtPrintWidth, edtPrintHeight}) e->setFixedWidth(80);
    btnScanTest = named<QPushButton>(this, "btnScanTest");
    btnScanTest->setMinimumWidth(120);
    connect(btnScanTest, &QPushButton::clicked, this, &T_frmScanTest::btnScanTestClick);

    auto* grid = new QGridLayout;
    grid->addWidget(lblPrintWidth, 0, 0);
    grid->addWidget(edtPrintWidth, 0, 1);
    grid->addWidget(lblMaxWidth, 0, 2);
    grid->addWidget(lblPrintHeight, 1, 0);
    grid->addWidget(edtPrintHeight, 1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnScanTest);
    buttons->addStretch(1);
    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(24, 20, 24, 16);
    all->addLayout(grid);
    all->addSpacing(12);
    all->addLayout(buttons);
    // SetFixedSize pins the dialog to the layout's size hint, so the user cannot resize it.
    all->setSizeConstraint(QLayout::SetFixedSize);
    InitLanguage();
}

T_frmScanTest::~T_frmScanTest() { stopJobs(); }

void T_frmScanTest::InitLanguage() {
    auto t = [&](const char* key) { return q(ctx_.Text(key)); };
    setWindowTitle(t(scankey::Caption));
    lblPrintWidth->setText(t("FormScanTest_lblPrintWidth"));
    lblPrintHeight->setText(t("FormScanTest_lblPrintHeight"));
    lblMaxWidth->setText(t(scankey::MaxWidth));
    btnScanTest->setText(t("FormScanTest_btnScanTest"));
    ApplyLanguageFont(this, ctx_.localisation.font());
}

void T_frmScanTest::btnScanTestClick() {
    if (busy()) return;
    // The sizes are copied as strings at click time, so edits made later cannot reach a running
    // scan.
    startJob("btnScanTest", [logic = logic_, result = result_, width = edtPrintWidth->text().toStdString(),
                             height = edtPrintHeight->text().toStdString()] { *result = logic->Run(width, height); });
    // showBusy decides from busy(), so it has to run after startJob.
    showBusy();
}

void T_frmScanTest::showBusy() {
    const bool idle = !busy();
    for (QWidget* w : std::initializer_list<QWidget*>{btnScanTest, edtPrintWidth, edtPrintHeight}) w->setEnabled(idle);
}

void T_frmScanTest::jobEnded(const JobEnding&) {
    showBusy();
    // closeRequested only cancels the job. The pending close is carried out here, after the fields
    // are enabled again.
    closeIfAsked();
}

}  // namespace zarvo
