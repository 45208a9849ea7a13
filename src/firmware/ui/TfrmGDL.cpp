/*
 * Downloads a firmware package from a modal window through PackageDownload. Choosing a file lets
 * the logic read it and lists its sections. Download asks the logic for a PackageTransfer that a
 * StepTimerDriver steps on timSendTimer; stepped() shows the steps done and the logic's progress
 * text, and ended() shows the logic's notice. The same button stops a run, and every way of
 * closing the window stops it first.
 */
#include "firmware/ui/TfrmGDL.h"

#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "catalogue/ModelCatalogue.h"
#include "context/AppContext.h"
#include "core/ui/LanguageFontApplier.h"
#include "core/ui/WidgetHelpers.h"
#include "firmware/ui/StepTimerDriver.h"

namespace zarvo {

// The logic gets the printer channel, the key-value store, and the InCatalogueList result for the
// "UpdateRestart" list and the printer's base name.
TfrmGDL::TfrmGDL(AppContext& ctx, QWidget* parent)
    : QDialog(parent),
      ctx_(ctx),
      logic_(std::make_unique<PackageDownload>(
          ctx.printerChannel, ctx.keyValue, InCatalogueList(ctx.settings, "UpdateRestart", ctx.globals.PrtBasName))) {
    setObjectName("TfrmGDL");
    setModal(true);
    gpbSelectFile = named<QGroupBox>(this, "gpbSelectFile");
    txtFileName = named<QLineEdit>(this, "txtFileName");
    txtFileName->setReadOnly(true);
    txtFileName->setMinimumWidth(360);
    Button2 = named<QPushButton>(this, "Button2");
    Button2->setText("...");
    Button2->setFixedWidth(40);
    lblImagesList = named<QLabel>(this, "lblImagesList");
    lvDetails = named<QTreeWidget>(this, "lvDetails");
    lvDetails->setColumnCount(4);
    lvDetails->setRootIsDecorated(false);
    lvDetails->setMinimumHeight(140);
    proDLFont = named<QProgressBar>(this, "proDLFont");
    lblProgressInfo = named<QLabel>(this, "lblProgressInfo");
    btnDownload = named<QPushButton>(this, "btnDownload");
    btnClose = named<QPushButton>(this, "btnClose");
    timSendTimer = new QTimer(this);
    timSendTimer->setObjectName("timSendTimer");
    timSendTimer->setInterval(10);
    driver_ = new StepTimerDriver(
        *timSendTimer, [this](const StepOutcome& o) { ended(o); }, this);
    driver_->setOnStep([this] { stepped(); });

    auto* fileRow = new QHBoxLayout(gpbSelectFile);
    fileRow->addWidget(txtFileName, 1);
    fileRow->addWidget(Button2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnDownload);
    buttons->addWidget(btnClose);
    auto* all = new QVBoxLayout(this);
    all->addWidget(gpbSelectFile);
    all->addWidget(lblImagesList);
    all->addWidget(lvDetails, 1);
    all->addWidget(lblProgressInfo);
    all->addWidget(proDLFont);
    all->addLayout(buttons);

    connect(Button2, &QPushButton::clicked, this, &TfrmGDL::Button2Click);
    connect(btnDownload, &QPushButton::clicked, this, &TfrmGDL::btnDownloadClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmGDL::btnCloseClick);
    LanguageIni();
    // The progress bar and text appear only once a download starts.
    showProgress(false);
    resize(560, 360);
}

TfrmGDL::~TfrmGDL() {
    // The transfer goes with the logic; stop it (and close the port) first,
    // without a message for a window that is going away.
    quiet_ = true;
    // quiet_ makes the ended() call that stop() triggers return at once.
    if (driver_->running()) driver_->stop();
}

QString TfrmGDL::text(const char* key) const { return q(ctx_.Text(key)); }

bool TfrmGDL::running() const { return driver_->running(); }

void TfrmGDL::LanguageIni() {
    setWindowTitle(text("FormDownloadFile_TSPL_Cpation"));
    gpbSelectFile->setTitle(text("FormGDL_gpbSelectFile"));
    lblImagesList->setText(text("FormDownloadFile_TSPL_lblImagesList"));
    lvDetails->setHeaderLabels({text("FormGDL_lvDetails_Col1"), text("FormGDL_lvDetails_Col2"),
                                text("FormGDL_lvDetails_Col3"), text("FormGDL_lvDetails_Col4")});
    lvDetails->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    btnDownload->setText(text("FormDownloadFile_TSPL_btnDownload"));
    btnClose->setText(text("_Close"));
    ApplyLanguageFont(this, ctx_.localisation.font());
}

void TfrmGDL::showProgress(bool visible) {
    proDLFont->setVisible(visible);
    lblProgressInfo->setVisible(visible);
}

void TfrmGDL::Button2Click() {
    const QString path = QFileDialog::getOpenFileName(this);
    if (!path.isEmpty()) chooseFile(path.toStdString());
}

void TfrmGDL::chooseFile(const std::string& path) {
    // The path is shown even when the logic refuses the file. The list and progress are cleared
    // either way.
    txtFileName->setText(q(path));
    lvDetails->clear();
    showProgress(false);
    if (auto problem = logic_->choose(path)) {
        ctx_.MsgError(*problem);
        return;
    }
    // Each section becomes a row of file name, size, version and type.
    for (const PackageSection& s : logic_->package().sections()) {
        // Names that are no UTF-8 show replacement characters.
        new QTreeWidgetItem(
            lvDetails,
            {QString::fromUtf8(s.fileName.data(), static_cast<int>(s.fileName.size())), QString::number(s.size),
             QString::fromUtf8(s.version.data(), static_cast<int>(s.version.size())), QString::number(s.type)});
    }
}

void TfrmGDL::btnDownloadClick() {
    if (driver_->running()) {
        // Stopping with no key reports Stopped with an empty message, and ended() then shows the
        // logic's notice for it.
        driver_->stop();
        return;
    }
    std::string message;
    // start() returns null when the download is refused, and an empty message then means a silent
    // refusal.
    PackageTransfer* transfer = logic_->start(txtFileName->text().toStdString(), &message);
    if (!transfer) {
        if (!message.empty()) ctx_.MsgError(message);
        return;
    }
    btnDownload->setText(text("FormDownloadFile_TSPL_btnDownload1"));
    // Example: a package of 40 steps gives a bar from 0 to 40, and stepped() sets it to the
    // transfer's steps done.
    proDLFont->setRange(0, static_cast<int>(logic_->package().stepCount()));
    proDLFont->setValue(0);
    lblProgressInfo->setText(q(logic_->progressText()));
    showProgress(true);
    driver_->start(*transfer);
}

void TfrmGDL::stepped() {
    // With no transfer, only the text is refreshed.
    if (PackageTransfer* t = logic_->transfer()) proDLFont->setValue(static_cast<int>(t->stepsDone()));
    lblProgressInfo->setText(q(logic_->progressText()));
}

void TfrmGDL::ended(const StepOutcome& outcome) {
    if (quiet_) return;
    btnDownload->setText(text("FormDownloadFile_TSPL_btnDownload"));
    // A final refresh shows the last step before the notice appears.
    stepped();
    const PackageNotice n = logic_->endingNotice(outcome);
    ctx_.MsgNotice(n.icon, n.text);
}

void TfrmGDL::btnCloseClick() {
    // The stop runs first, so the notice appears before the window closes.
    if (driver_->running()) driver_->stop();
    QDialog::reject();
}

// Escape and the title-bar close go through the close button's path, so a run is stopped first.
void TfrmGDL::reject() { btnCloseClick(); }

}  // namespace zarvo
