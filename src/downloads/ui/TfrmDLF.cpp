/*
 * Builds and drives the font window, which has three stacked groups: font download, stored fonts,
 * and test print. Before each exchange readInputs copies the controls into FontManager::Inputs as
 * raw text. runCall then wraps a single FontManager call into a job. When the job ends, jobEnded
 * rebuilds the font list and free-space text from the logic's results, shows its notices and
 * restores the controls through showBusy. The first showing reads the printer (Work::Show); after
 * it, showComponents switches the fields between the DPL layout and the plain one. Checks that
 * need no printer (file name, delete, test print) run on the window's thread before any job
 * starts.
 */
#include "downloads/ui/TfrmDLF.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "context/AppContext.h"
#include "core/ui/LanguageFontApplier.h"
#include "core/ui/WidgetHelpers.h"

namespace zarvo {

namespace {

// The validator accepts empty text, which is why editingFinished puts "0" back. The maximum length
// caps the value: 3 digits allow up to 999 and 4 digits up to 9999. The validator is parented to
// the field, so it goes with it.
QLineEdit* numberField(QWidget* parent, const char* name, const char* value, int digits) {
    auto* field = named<QLineEdit>(parent, name);
    field->setText(value);
    field->setMaxLength(digits);
    field->setFixedWidth(60);
    // Digits only; an emptied field reads as 0 (and is refused as out of range).
    field->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), field));
    QObject::connect(field, &QLineEdit::editingFinished, field, [field] {
        if (field->text().isEmpty()) field->setText("0");
    });
    return field;
}

}  // namespace

// logic_ is built in the initialiser list, so it exists before buildControls and LanguageIni use
// the controls and before any job can reach it.
TfrmDLF::TfrmDLF(AppContext& ctx, QWidget* parent)
    : DownloadDialog(ctx, parent),
      logic_(std::make_unique<FontManager>(DownloadsContext::Of(ctx), ctx.IsDebugMode())) {
    setObjectName("TfrmDLF");
    setModal(true);
    // LanguageIni sets texts on the widgets buildControls creates, so it must come second.
    buildControls();
    LanguageIni();
}

TfrmDLF::~TfrmDLF() {
    // A running job is cancelled and waited for before the logic it uses goes.
    stopTransfer();
}

void TfrmDLF::buildControls() {
    gpbDLFont = named<QGroupBox>(this, "gpbDLFont");
    auto* form = new QGridLayout(gpbDLFont);
    lblSelectFile = named<QLabel>(this, "lblSelectFile");
    txtFilePath_F = named<QLineEdit>(this, "txtFilePath_F");
    txtFilePath_F->setReadOnly(true);
    txtFilePath_F->setMinimumWidth(300);
    Button2 = named<QPushButton>(this, "Button2");
    Button2->setText("...");
    Button2->setFixedWidth(32);
    lblStorage = named<QLabel>(this, "lblStorage");
    cmbFontID = named<QComboBox>(this, "cmbFontID");
    // The two empty items are named later by LanguageIni at kAreaRam and kAreaFlash, so those two
    // indices must address these items.
    cmbFontID->addItems({"", ""});
    btnDLFont = named<QPushButton>(this, "btnDLFont");
    lblId = named<QLabel>(this, "lblId");
    txtId = named<QLineEdit>(this, "txtId");
    // The font ID defaults to 51 and takes at most two characters. It is not built with
    // numberField, so no digit validator or "0" refill applies to it.
    txtId->setText("51");
    txtId->setMaxLength(2);
    txtId->setFixedWidth(60);
    lblIdRange = named<QLabel>(this, "lblIdRange");
    form->addWidget(lblSelectFile, 0, 0);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(txtFilePath_F, 1);
    fileRow->addWidget(Button2);
    form->addLayout(fileRow, 0, 1, 1, 3);
    form->addWidget(lblStorage, 1, 0);
    form->addWidget(cmbFontID, 1, 1);
    form->addWidget(lblId, 2, 0);
    auto* idRow = new QHBoxLayout;
    idRow->addWidget(txtId);
    idRow->addWidget(lblIdRange, 1);
    form->addLayout(idRow, 2, 1, 1, 3);
    lblProgressInfo_F = named<QLabel>(this, "lblProgressInfo_F");
    proDLFont = named<QProgressBar>(this, "proDLFont");
    proDLFont->setTextVisible(false);
    Label1 = named<QLabel>(this, "Label1");
    Label2 = named<QLabel>(this, "Label2");
    auto* progress = new QHBoxLayout;
    progress->addWidget(lblProgressInfo_F);
    progress->addWidget(proDLFont, 1);
    progress->addWidget(Label1);
    progress->addWidget(Label2);
    progress->addWidget(btnDLFont);
    // The info label, bar, done count (Label1), total (Label2) and download button share one row
    // across all four columns. These are the widgets passed to setTransferWidgets below.
    form->addLayout(progress, 3, 0, 1, 4);
    lblSpace_Font = named<QLabel>(this, "lblSpace_Font");
    form->addWidget(lblSpace_Font, 4, 0, 1, 4);

    gpbFonts = named<QGroupBox>(this, "gpbFonts");
    auto* fontsRow = new QHBoxLayout(gpbFonts);
    lvFonts = named<QTreeWidget>(this, "lvFonts");
    lvFonts->setColumnCount(2);
    lvFonts->setRootIsDecorated(false);
    lvFonts->setSelectionMode(QAbstractItemView::SingleSelection);
    lvFonts->header()->setStretchLastSection(true);
    lvFonts->setMinimumHeight(130);
    fontsRow->addWidget(lvFonts, 1);
    auto* fontButtons = new QVBoxLayout;
    btnGetAllFont = named<QPushButton>(this, "btnGetAllFont");
    btnDeleteCurFont = named<QPushButton>(this, "btnDeleteCurFont");
    btnDeleteAllFont = named<QPushButton>(this, "btnDeleteAllFont");
    // Both delete buttons share the list buttons' column with a common minimum width.
    for (QPushButton* b : {btnGetAllFont, btnDeleteCurFont, btnDeleteAllFont}) {
        b->setMinimumWidth(140);
        fontButtons->addWidget(b);
    }
    fontButtons->addStretch(1);
    fontsRow->addLayout(fontButtons);

    gpbTest = named<QGroupBox>(this, "gpbTest");
    auto* test = new QGridLayout(gpbTest);
    lblTestText = named<QLabel>(this, "lblTestText");
    rtTestText = named<QTextEdit>(this, "rtTestText");
    rtTestText->setAcceptRichText(false);
    rtTestText->setFixedHeight(60);
    test->addWidget(lblTestText, 0, 0, 1, 4);
    test->addWidget(rtTestText, 1, 0, 1, 4);
    lblPrintableWidth = named<QLabel>(this, "lblPrintableWidth");
    lblPrintableHeight = named<QLabel>(this, "lblPrintableHeight");
    lblWidthRange = named<QLabel>(this, "lblWidthRange");
    lblHeightRange = named<QLabel>(this, "lblHeightRange");
    // Both default to 30. For a DPL printer, showComponents sets them to 10 after the first read.
    txtPrintableWidth = numberField(this, "txtPrintableWidth", "30", 3);
    txtPrintableHeigh = numberField(this, "txtPrintableHeigh", "30", 3);
    // Puts a field beside its unit label, with the label taking the spare width.
    auto pair = [](QWidget* a, QWidget* b) {
        auto* row = new QHBoxLayout;
        row->addWidget(a);
        row->addWidget(b, 1);
        return row;
    };
    test->addWidget(lblPrintableWidth, 2, 0);
    test->addLayout(pair(txtPrintableWidth, lblWidthRange), 2, 1);
    test->addWidget(lblPrintableHeight, 2, 2);
    test->addLayout(pair(txtPrintableHeigh, lblHeightRange), 2, 3);
    lblXPosition = named<QLabel>(this, "lblXPosition");
    lblYPosition = named<QLabel>(this, "lblYPosition");
    txtXPosition = numberField(this, "txtXPosition", "20", 4);
    txtYPosition = numberField(this, "txtYPosition", "20", 4);
    test->addWidget(lblXPosition, 3, 0);
    test->addWidget(txtXPosition, 3, 1);
    test->addWidget(lblYPosition, 3, 2);
    test->addWidget(txtYPosition, 3, 3);
    lblWidth = named<QLabel>(this, "lblWidth");
    lblHeight = named<QLabel>(this, "lblHeight");
    txtWidth = numberField(this, "txtWidth", "100", 3);
    txtHeight = numberField(this, "txtHeight", "80", 3);
    test->addWidget(lblWidth, 4, 0);
    test->addWidget(txtWidth, 4, 1);
    test->addWidget(lblHeight, 4, 2);
    test->addWidget(txtHeight, 4, 3);
    gpbEncoding = named<QGroupBox>(this, "gpbEncoding");
    auto* encoding = new QHBoxLayout(gpbEncoding);
    cbxLanguage = named<QCheckBox>(this, "cbxLanguage");
    cmbInternationalCharacter = named<QComboBox>(this, "cmbInternationalCharacter");
    // Stays disabled until cbxLanguage is ticked; see cbxLanguageClick.
    cmbInternationalCharacter->setEnabled(false);
    encoding->addWidget(cbxLanguage);
    encoding->addWidget(cmbInternationalCharacter, 1);
    test->addWidget(gpbEncoding, 5, 0, 1, 3);
    btnTestFont = named<QPushButton>(this, "btnTestFont");
    test->addWidget(btnTestFont, 5, 3);

    auto* all = new QVBoxLayout(this);
    all->addWidget(gpbDLFont);
    all->addWidget(gpbFonts);
    all->addWidget(gpbTest);

    connect(Button2, &QPushButton::clicked, this, &TfrmDLF::Button2Click);
    connect(btnDLFont, &QPushButton::clicked, this, &TfrmDLF::btnDLFontClick);
    connect(btnGetAllFont, &QPushButton::clicked, this, &TfrmDLF::btnGetAllFontClick);
    // Both delete buttons reach one handler, and the flag chooses all fonts or the selected one.
    connect(btnDeleteCurFont, &QPushButton::clicked, this, [this] { btnDeleteCurFontClick(false); });
    connect(btnDeleteAllFont, &QPushButton::clicked, this, [this] { btnDeleteCurFontClick(true); });
    connect(btnTestFont, &QPushButton::clicked, this, &TfrmDLF::btnTestFontClick);
    // toggled fires on both checking and unchecking, so the combo follows the box either way.
    connect(cbxLanguage, &QCheckBox::toggled, this, &TfrmDLF::cbxLanguageClick);
    // This must precede showProgress, which uses the widgets registered here. The progress row
    // then stays hidden until a download reports packets.
    setTransferWidgets(btnDLFont, proDLFont, lblProgressInfo_F, Label1, Label2);
    showProgress(false);
}

// Every visible text comes from ctx_ by key, except the two unit labels, which start as "mm" and
// may be replaced by showComponents.
void TfrmDLF::LanguageIni() {
    setWindowTitle(text("FormDLF_Caption"));
    gpbDLFont->setTitle(text("FormDLF_gpbDLFont"));
    lblSelectFile->setText(text("FormDLF_lblSelectFile"));
    lblStorage->setText(text("FormDLFile_lblCarPosi"));
    cmbFontID->setItemText(kAreaRam, text("FormDLFile_cmbLakeBoart1"));
    cmbFontID->setItemText(kAreaFlash, text("FormDLFile_cmbLakeBoart2"));
    lblId->setText(text("FormDLF_lblId"));
    lblIdRange->setText(text("FormDLF_lblIdRange"));
    lblProgressInfo_F->setText(text("FormDLF_ProgressInfo"));
    btnDLFont->setText(text("msgDL"));
    gpbFonts->setTitle(text("FormDLF_gpbFonts"));
    lvFonts->setHeaderLabels({text("FormDLF_lvFontsItem0"), text("FormDLF_lvFontsItem1")});
    btnGetAllFont->setText(text("FormDLF_btnGetAllFont"));
    btnDeleteCurFont->setText(text("FormDLF_btnDeleteCurFont"));
    btnDeleteAllFont->setText(text("FormDLF_btnDeleteAllFont"));
    gpbTest->setTitle(text("FormDLF_gpbTest"));
    lblTestText->setText(text("FormDLF_lblTestText"));
    lblPrintableWidth->setText(text("FormPrintTextLabel_lblPrintableWidth"));
    lblPrintableHeight->setText(text("FormPrintTextLabel_lblPrintableHeight"));
    lblXPosition->setText(text("FormPrintTextLabel_lblDColumnOffset"));
    lblYPosition->setText(text("FormPrintTextLabel_lblDRowOffset"));
    lblWidth->setText(text("FormDLF_lblLabelWidth"));
    lblHeight->setText(text("FormDLF_lblLabelHeight"));
    lblWidthRange->setText("mm");
    lblHeightRange->setText("mm");
    cbxLanguage->setText(text("FormDLF_cbxLanguage"));
    btnTestFont->setText(text("FormDLF_btnTestFont"));
    // The language font is applied after every text is set.
    ApplyLanguageFont(this, ctx_.localisation.font());
}

// ---- opening and closing ------------------------------------------------------------------------

void TfrmDLF::FormShow() {
    // Flash storage is preselected with the combo's signals blocked, then copied into the inputs
    // by readInputs before the first printer read.
    cmbFontID->blockSignals(true);
    cmbFontID->setCurrentIndex(kAreaFlash);
    cmbFontID->blockSignals(false);
    readInputs();
    // Work::Show is what makes jobEnded call showComponents once this read has ended.
    runCall(Work::Show, "TfrmDLF.FormShow", [](FontManager& m) { m.FormShow(); });
}

// The DPL fields for a DPL printer of the download list, else the plain ones.
void TfrmDLF::showComponents() {
    // Reads the logic's verdict from the first printer read. The ID, position and label-size
    // widgets are shown only for DPL, and the size unit changes from "mm" to the DPL range text.
    const bool dpl = logic_->dplFieldsShown();
    for (QWidget* w :
         std::initializer_list<QWidget*>{lblId, txtId, lblIdRange, lblXPosition, txtXPosition, lblYPosition,
                                         txtYPosition, lblWidth, txtWidth, lblHeight, txtHeight})
        w->setVisible(dpl);
    const QString range = dpl ? text("FormDLF_lblSizeRange") : QStringLiteral("mm");
    lblWidthRange->setText(range);
    lblHeightRange->setText(range);
    // The encoding combo is rebuilt with a single entry. For DPL it is the double-byte text that
    // readInputs also hands to the logic as doubleByteText.
    cmbInternationalCharacter->clear();
    if (dpl) {
        txtPrintableWidth->setText("10");
        txtPrintableHeigh->setText("10");
        txtPrintableWidth->setMaxLength(3);
        txtPrintableHeigh->setMaxLength(3);
        cmbInternationalCharacter->addItem(text("FormMain_Label_doubleByte"));
    } else {
        cmbInternationalCharacter->addItem("UTF-8");
    }
    // The encoding group is shown in both layouts.
    gpbEncoding->setVisible(true);
}

// ---- controls -------------------------------------------------------------------------------------

void TfrmDLF::cbxLanguageClick() {
    // When the box is ticked and nothing is selected but an entry exists, the first entry is
    // chosen, so readInputs reads a non-empty encodingEntry.
    const bool on = cbxLanguage->isChecked();
    cmbInternationalCharacter->setEnabled(on);
    if (on && cmbInternationalCharacter->currentIndex() < 0 && cmbInternationalCharacter->count() > 0)
        cmbInternationalCharacter->setCurrentIndex(0);
}

void TfrmDLF::Button2Click() {
    // The patterns list each extension in both lower and upper case. They also serve as the
    // filter's visible name, in the dialog's "name (patterns)" form.
    const QString patterns = "*.ttf *.prtf *.fnt *.TTF *.PRTF *.FNT";
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), patterns + " (" + patterns + ")");
    // A cancelled dialog returns an empty path, and nothing changes.
    if (!path.isEmpty()) chooseFile(path);
}

// Only the file name, without its directory, is checked. A refusal shows its notice and keeps the
// previous path in the field.
void TfrmDLF::chooseFile(const QString& path) {
    if (auto refused = logic_->CheckChosenFileName(QFileInfo(path).fileName().toStdString())) {
        showNotice(*refused);
        return;
    }
    txtFilePath_F->setText(path);
}

void TfrmDLF::readInputs() {
    FontManager::Inputs& in = logic_->inputs;
    // With no storage selected (-1), flash is assumed.
    in.storage = cmbFontID->currentIndex() < 0 ? kAreaFlash : cmbFontID->currentIndex();
    in.path = txtFilePath_F->text().toStdString();
    // -1 means no font row is selected.
    in.selected = lvFonts->currentItem() ? lvFonts->indexOfTopLevelItem(lvFonts->currentItem()) : -1;
    in.testText = rtTestText->toPlainText().toStdString();
    // The number fields go over as text; any parsing and range checks happen in the logic. A field
    // emptied and left reads "0".
    in.widthMm = txtPrintableWidth->text().toStdString();
    in.heightMm = txtPrintableHeigh->text().toStdString();
    in.fontId = txtId->text().toStdString();
    in.x = txtXPosition->text().toStdString();
    in.y = txtYPosition->text().toStdString();
    in.labelWidthMm = txtWidth->text().toStdString();
    in.labelHeightMm = txtHeight->text().toStdString();
    in.encodingChecked = cbxLanguage->isChecked();
    in.encodingEntry = cmbInternationalCharacter->currentText().toStdString();
    // The same text that showComponents puts in the encoding combo for a DPL printer.
    in.doubleByteText = ctx_.Text("FormMain_Label_doubleByte");
    // The current locale's group separator, such as "," in an English locale, handed over as text.
    in.groupSeparator = QLocale().groupSeparator().toStdString();
}

void TfrmDLF::btnGetAllFontClick() {
    readInputs();
    runCall(Work::List, "TfrmDLF.GetAllFonts", [](FontManager& m) { m.GetAllFonts(); });
}

// The delete check needs no printer. A refusal is shown at once, and no job starts.
void TfrmDLF::btnDeleteCurFontClick(bool all) {
    readInputs();
    if (auto refused = logic_->CheckDelete(all)) {
        showNotice(*refused);
        return;
    }
    // all is captured by value, because the job runs after this handler has returned.
    runCall(Work::Delete, "TfrmDLF.Delete", [all](FontManager& m) { m.Delete(all); });
}

void TfrmDLF::btnTestFontClick() {
    readInputs();
    // Refusals need no printer: nothing is opened for them.
    if (auto refused = logic_->CheckTestPrint()) {
        showNotice(*refused);
        return;
    }
    runCall(Work::Test, "TfrmDLF.TestPrint", [](FontManager& m) { m.TestPrint(); });
}

// ---- download -----------------------------------------------------------------------------------

void TfrmDLF::btnDLFontClick() { downloadClicked(); }

// ---- jobs ---------------------------------------------------------------------------------------------

bool TfrmDLF::runCall(Work work, const char* name, std::function<void(FontManager&)> call) {
    // The job holds a raw pointer to the logic; the destructor calls stopTransfer before logic_ is
    // destroyed. Every call ends as finished, so problems reach the user through the logic's
    // notices, which jobEnded reads.
    return run(work, Job::fromFunction(name, [logic = logic_.get(), call](JobContext&) {
                   call(*logic);
                   return JobEnding::finished();
               }));
}

// While a job runs, the list, test, file and storage controls are disabled. The download button
// follows downloadButtonEnabled, so during a transfer it stays usable as the cancel.
void TfrmDLF::showBusy() {
    const bool idle = !busy();
    for (QWidget* w : std::initializer_list<QWidget*>{btnGetAllFont, btnDeleteCurFont, btnDeleteAllFont, btnTestFont,
                                                      Button2, cmbFontID})
        w->setEnabled(idle);
    btnDLFont->setEnabled(downloadButtonEnabled());
}

// endWork comes first, so work_ is None and the button text is restored before the results and
// notices appear. closeIfAsked comes last, after everything has been shown.
void TfrmDLF::jobEnded(const JobEnding& ending) {
    const Work ended = endWork();
    if (ended == Work::Show) showComponents();
    showResults();
    const bool noticed = showNotices();
    // The ending's message is a fallback, used only for a failed job that produced no notice of
    // its own.
    if (ending.outcome == JobOutcome::Failed && !noticed && !ending.messageKey.empty())
        showNotice({MsgIcon::Error, ending.messageKey, ctx_.Text(ending.messageKey)});
    closeIfAsked();
}

// The selection is kept by row index, not by name. If row 2 was selected and the new list has only
// 2 rows, nothing is selected.
void TfrmDLF::showResults() {
    // The selected row stays selected while it is still listed.
    const int selected = lvFonts->currentItem() ? lvFonts->indexOfTopLevelItem(lvFonts->currentItem()) : -1;
    lvFonts->clear();
    // The area column reuses the storage combo's texts, so it follows the chosen language.
    const QString ram = cmbFontID->itemText(kAreaRam), flash = cmbFontID->itemText(kAreaFlash);
    for (const StoredEntry& e : logic_->fonts)
        lvFonts->addTopLevelItem(new QTreeWidgetItem({e.area == kAreaRam ? ram : flash, q(e.name)}));
    if (selected >= 0 && selected < lvFonts->topLevelItemCount())
        lvFonts->setCurrentItem(lvFonts->topLevelItem(selected));
    lblSpace_Font->setText(q(logic_->spaceText));
}

}  // namespace zarvo
