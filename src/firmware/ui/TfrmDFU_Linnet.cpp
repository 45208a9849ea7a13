/*
 * Runs a firmware update in update mode from a modal window. PrepareUpdate checks the file and
 * builds an UpdateModeTransfer, and a StepTimerDriver on timSendTimer steps it. stepped() moves
 * the progress bar and text after each continuing step, and ended() restores the controls and
 * shows one message. The transfer stays in transfer_ after it ends and is replaced by the next
 * start.
 */
#include "firmware/ui/TfrmDFU_Linnet.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>

#include "context/AppContext.h"
#include "firmware/FirmwareDispatch.h"
#include "firmware/PackageDownload.h"
#include "firmware/UpdateModeTransfer.h"
#include "firmware/ui/StepTimerDriver.h"

namespace zarvo {

namespace {
// Converts using the string's explicit length, so embedded zero bytes are kept.
QString q(const std::string& s) { return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size())); }
}  // namespace

TfrmDFU_Linnet::TfrmDFU_Linnet(AppContext& ctx, QWidget* parent) : QDialog(parent), ctx_(ctx) {
    setObjectName("TfrmDFU_Linnet");
    setWindowTitle(QString::fromUtf8("固件更新"));
    buildControls();
    InitLanguage();
}

// Destroyed while running (the owner went away): the transfer is stopped
// and its port closed without a message.
TfrmDFU_Linnet::~TfrmDFU_Linnet() {
    // The driver is bypassed, so ended() does not run and neither the controls nor a message are
    // touched.
    if (!running()) return;
    timSendTimer->stop();
    transfer_->stop();
}

bool TfrmDFU_Linnet::running() const { return driver_ && driver_->running(); }

QString TfrmDFU_Linnet::text(const char* key) const { return q(ctx_.Text(key)); }

void TfrmDFU_Linnet::buildControls() {
    setFixedSize(480, 170);
    lblSelectFile = new QLabel(this);
    lblSelectFile->setObjectName("lblSelectFile");
    lblSelectFile->setGeometry(16, 16, 448, 20);
    txtFileName = new QLineEdit(this);
    txtFileName->setObjectName("txtFileName");
    txtFileName->setGeometry(16, 40, 400, 26);
    Button2 = new QPushButton("...", this);
    Button2->setObjectName("Button2");
    Button2->setGeometry(424, 40, 40, 26);
    proDLFont = new QProgressBar(this);
    proDLFont->setObjectName("proDLFont");
    proDLFont->setGeometry(16, 76, 448, 18);
    proDLFont->setTextVisible(false);
    lblProgressInfo = new QLabel(this);
    lblProgressInfo->setObjectName("lblProgressInfo");
    lblProgressInfo->setGeometry(16, 98, 448, 20);
    btnDownload = new QPushButton(this);
    btnDownload->setObjectName("btnDownload");
    btnDownload->setGeometry(248, 128, 100, 30);
    btnClose = new QPushButton(this);
    btnClose->setObjectName("btnClose");
    btnClose->setGeometry(364, 128, 100, 30);
    timSendTimer = new QTimer(this);
    timSendTimer->setObjectName("timSendTimer");
    timSendTimer->setInterval(10);
    driver_ = new StepTimerDriver(
        *timSendTimer, [this](const StepOutcome& o) { ended(o); }, this);
    driver_->setOnStep([this] { stepped(); });

    connect(Button2, &QPushButton::clicked, this, &TfrmDFU_Linnet::Button2Click);
    connect(btnDownload, &QPushButton::clicked, this, &TfrmDFU_Linnet::btnDownloadClick);
    connect(btnClose, &QPushButton::clicked, this, &TfrmDFU_Linnet::btnCloseClick);
}

void TfrmDFU_Linnet::InitLanguage() {
    setWindowTitle(text("FormDFU_Linnet_Caption"));
    lblSelectFile->setText(text("FormDFU_Linnet_lblSelectFile"));
    btnDownload->setText(text("FormDownloadFont_btnDownload"));
    btnClose->setText(text("FormDFU_Linnet_btnClose"));
    lblProgressInfo->clear();
}

void TfrmDFU_Linnet::Button2Click() {
    const QString path = QFileDialog::getOpenFileName(this, lblSelectFile->text(), txtFileName->text());
    if (!path.isEmpty()) txtFileName->setText(path);
}

void TfrmDFU_Linnet::btnDownloadClick() {
    // While running, the same button stops the run, and the driver then reports Stopped through
    // ended().
    if (running()) {
        driver_->stop(kFirmwareStoppedKey);
        return;
    }
    PreparedUpdate prepared = PrepareUpdate(ctx_, txtFileName->text().toStdString(), wifiMode);
    // With no transfer, the update is refused with PrepareUpdate's error text and nothing else
    // changes.
    if (!prepared.transfer) {
        ctx_.MsgError(prepared.errorText);
        return;
    }
    // Replaces the previous run's transfer, which stayed readable through transfer() until now.
    transfer_ = std::move(prepared.transfer);
    proDLFont->setValue(0);
    lblProgressInfo->clear();
    btnDownload->setText(text("FormDownloadFont_btnDownload1"));
    // The file controls stay disabled until ended() restores them.
    Button2->setEnabled(false);
    txtFileName->setEnabled(false);
    driver_->start(*transfer_);
}

void TfrmDFU_Linnet::stepped() {
    // Skipped until the packet count is known, so the bar is never given a maximum of 0.
    if (!transfer_ || transfer_->packetCount() == 0) return;
    proDLFont->setMaximum(static_cast<int>(transfer_->packetCount()));
    proDLFont->setValue(static_cast<int>(transfer_->packetIndex()));
    lblProgressInfo->setText(q(UpdateProgressText(ctx_, *transfer_)));
}

void TfrmDFU_Linnet::ended(const StepOutcome& outcome) {
    // Read before the controls are reset, because the ending message depends on whether update
    // mode was reached.
    const bool entered = transfer_ && transfer_->updateModeEntered();
    // Only a finished run gets a last progress refresh, so the bar shows the final packet.
    if (transfer_ && outcome.kind == StepOutcome::Kind::Finished) stepped();
    btnDownload->setText(text("FormDownloadFont_btnDownload"));
    Button2->setEnabled(true);
    txtFileName->setEnabled(true);
    const std::string message = UpdateEndingText(ctx_, outcome, entered);
    // Failed shows an error box, and any other ending shows an information box.
    if (outcome.kind == StepOutcome::Kind::Failed) ctx_.MsgError(message);
    else ctx_.MsgInfo(message);
}

// Stopping first runs ended() and shows its message before the window closes.
void TfrmDFU_Linnet::btnCloseClick() {
    if (running()) driver_->stop(kFirmwareStoppedKey);
    accept();
}

// Escape and the title-bar close stop a run the same way, then close as rejected.
void TfrmDFU_Linnet::reject() {
    if (running()) driver_->stop(kFirmwareStoppedKey);
    QDialog::reject();
}

}  // namespace zarvo
