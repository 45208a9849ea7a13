/*
 * Runs the font download windows. The user picks a file, which the logic checks, then Download
 * asks the logic to start a transfer and hands it to a StepTimerDriver that sends it on each tick
 * of timSendTimer. After each step the driver calls stepped() to refresh the progress, and when
 * the run ends it calls ended() to reset the button and show the logic's message. The same button
 * stops a running transfer. Close and reject() stop it too before the window closes.
 */
#include "downloads/ui/TfrmDLFont.h"

#include <QComboBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include "downloads/FileManager.h"
#include "context/AppContext.h"
#include "core/ui/LanguageFontApplier.h"
#include "core/ui/WidgetHelpers.h"
#include "firmware/ui/StepTimerDriver.h"

namespace zarvo {

// The logic is made by FontLibraryDownloadFor from the window kind, so the library and user-font
// windows share all the code below.
FontLibraryDialog::FontLibraryDialog(AppContext& ctx, FontLibraryWindow window, const char* objectName, QWidget* parent)
    : QDialog(parent), ctx_(ctx), logic_(FontLibraryDownloadFor(DownloadsContext::Of(ctx), window)) {
    setObjectName(objectName);
    setModal(true);
    gpbSelectFile = named<QGroupBox>(this, "gpbSelectFile");
    lblSelectFile = named<QLabel>(this, "lblSelectFile");
    txtFileName = named<QLineEdit>(this, "txtFileName");
    txtFileName->setReadOnly(true);
    txtFileName->setMinimumWidth(340);
    Button2 = named<QPushButton>(this, "Button2");
    Button2->setText("...");
    Button2->setFixedWidth(40);
    lblFontID = named<QLabel>(this, "lblFontID");
    cmbFontID = named<QComboBox>(this, "cmbFontID");
    // The encodings are always loaded, but the row is shown only for the user-font window (see the
    // visibility set below).
    for (const char* e : kUserFontEncodings) cmbFontID->addItem(e);
    proDLFont = named<QProgressBar>(this, "proDLFont");
    proDLFont->setTextVisible(false);
    lblProgressInfo = named<QLabel>(this, "lblProgressInfo");
    btnDownload = named<QPushButton>(this, "btnDownload");
    btnClose = named<QPushButton>(this, "btnClose");
    timSendTimer = new QTimer(this);
    timSendTimer->setObjectName("timSendTimer");
    timSendTimer->setInterval(FontLibraryTransfer::kTimerIntervalMs);
    // The driver ties the timer to a transfer: ended() receives the outcome of a run and stepped()
    // is called after each sent step.
    driver_ = new StepTimerDriver(
        *timSendTimer, [this](const StepOutcome& o) { ended(o); }, this);
    driver_->setOnStep([this] { stepped(); });

    auto* box = new QVBoxLayout(gpbSelectFile);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(lblSelectFile);
    fileRow->addWidget(txtFileName, 1);
    fileRow->addWidget(Button2);
    box->addLayout(fileRow);
    auto* encodingRow = new QHBoxLayout;
    encodingRow->addWidget(lblFontID);
    encodingRow->addWidget(cmbFontID);
    encodingRow->addStretch(1);
    box->addLayout(encodingRow);
    const bool userFont = window == FontLibraryWindow::UserFont;
    lblFontID->setVisible(userFont);
    cmbFontID->setVisible(userFont);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnDownload);
    buttons->addWidget(btnClose);
    auto* all = new QVBoxLayout(this);
    all->addWidget(gpbSelectFile);
    all->addWidget(lblProgressInfo);
    all->addWidget(proDLFont);
    all->addLayout(buttons);

    connect(Button2, &QPushButton::clicked, this, &FontLibraryDialog::Button2Click);
    connect(btnDownload, &QPushButton::clicked, this, &FontLibraryDialog::btnDownloadClick);
    connect(btnClose, &QPushButton::clicked, this, &FontLibraryDialog::btnCloseClick);
    LanguageIni();
    resize(520, 200);
}

FontLibraryDialog::~FontLibraryDialog() {
    // The transfer goes with the logic: stop it (and close the port) first,
    // without a message for a window that is going away.
    quiet_ = true;
    if (driver_->running()) driver_->stop();
}

QString FontLibraryDialog::text(const char* key) const { return q(ctx_.Text(key)); }

bool FontLibraryDialog::running() const { return driver_->running(); }

void FontLibraryDialog::LanguageIni() {
    setWindowTitle(text("FormDownloadFont_Caption"));
    gpbSelectFile->setTitle(text("FormDownloadFont_Caption"));
    lblSelectFile->setText(text("FormDownloadFont_lblSelectFile"));
    lblFontID->setText(text("FormDownloadFont_lblEncoding"));
    btnDownload->setText(text("FormDownloadFont_btnDownload"));
    btnClose->setText(text("_Close"));
    ApplyLanguageFont(this, ctx_.localisation.font());
}

void FontLibraryDialog::Button2Click() {
    const QString path = QFileDialog::getOpenFileName(this);
    if (!path.isEmpty()) chooseFile(path.toStdString());
}

// A non-empty result from choose() is a refusal message; the field only changes on acceptance, so
// it keeps showing the last accepted file.
void FontLibraryDialog::chooseFile(const std::string& path) {
    if (auto refused = logic_->choose(path)) {
        ctx_.MsgError(*refused);
        return;
    }
    txtFileName->setText(q(path));
}

// One button does both jobs: while a run is active a click only stops it, and no new transfer is
// started.
void FontLibraryDialog::btnDownloadClick() {
    if (driver_->running()) {
        driver_->stop();
        return;
    }
    // Messages from start() are shown before the null check, so they appear whether or not a
    // transfer was created; a null transfer means nothing starts.
    std::vector<std::string> messages;
    FontLibraryTransfer* transfer =
        logic_->start(txtFileName->text().toStdString(), cmbFontID->currentText().toStdString(), &messages);
    for (const std::string& m : messages) ctx_.MsgError(m);
    if (!transfer) return;
    btnDownload->setText(text("FormDownloadFont_btnDownload1"));
    // The bar counts packets: for a file of 10 packets it runs from 0 to 10 as stepped() copies
    // packetsSent().
    proDLFont->setRange(0, static_cast<int>(transfer->packetCount()));
    proDLFont->setValue(0);
    lblProgressInfo->setText(q(logic_->progressText()));
    // The driver is started last, after the button text, bar and label are ready for the first
    // step.
    driver_->start(*transfer);
}

void FontLibraryDialog::stepped() {
    // transfer() can be null, and then only the text is refreshed.
    if (FontLibraryTransfer* t = logic_->transfer()) proDLFont->setValue(static_cast<int>(t->packetsSent()));
    lblProgressInfo->setText(q(logic_->progressText()));
}

void FontLibraryDialog::ended(const StepOutcome& outcome) {
    // Set by the destructor, so a window being destroyed shows no dialog.
    if (quiet_) return;
    btnDownload->setText(text("FormDownloadFont_btnDownload"));
    // Refreshes the bar and text to their final values before the message.
    stepped();
    const std::string message = logic_->endingText(outcome);
    // An empty ending text shows nothing; Finished gives an information box and any other outcome
    // an error.
    if (message.empty()) return;
    if (outcome.kind == StepOutcome::Kind::Finished) ctx_.MsgInfo(message);
    else ctx_.MsgError(message);
}

void FontLibraryDialog::btnCloseClick() {
    if (driver_->running()) driver_->stop();
    QDialog::reject();
}

// Escape and the title-bar close go through btnCloseClick, so they also stop a running transfer.
void FontLibraryDialog::reject() { btnCloseClick(); }

// The library window: the encoding row stays hidden.
TfrmDLFont::TfrmDLFont(AppContext& ctx, QWidget* parent)
    : FontLibraryDialog(ctx, FontLibraryWindow::Library, "TfrmDLFont", parent) {}

}  // namespace zarvo
