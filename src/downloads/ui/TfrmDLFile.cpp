/*
 * Builds and drives the file window. A download form (file type, printer language, image scale,
 * storage, file, print size and position) sits above three list sections for images, templates and
 * auto templates, each with four buttons from kListButtons. readInputs copies the controls into
 * FileManager::Inputs before each exchange, and each exchange runs as a job calling a single
 * FileManager method. When a job ends, jobEnded refreshes the lists, free space and autoform
 * button text from the logic. After the first printer read it also picks the default language,
 * scale and file type. The kestrel flag, fixed at construction, limits images to bitmaps and keeps
 * the template sections disabled.
 */
#include "downloads/ui/TfrmDLFile.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QProgressBar>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "context/AppContext.h"
#include "core/ui/JobRunner.h"
#include "core/ui/LanguageFontApplier.h"
#include "core/ui/WidgetHelpers.h"

namespace zarvo {

namespace {

// One row per list button: its object name, its text key, and the action passed to the logic.
struct ListButton {
    const char* name;
    const char* key;
    ListAction action;
};
// The order matters. Indices 0-3 are images, 4-7 templates and 8-11 auto templates; these match
// the section starts in buildControls and the click dispatch by index. Index 11 is the autoform
// switch, whose text showResults swaps.
constexpr ListButton kListButtons[12] = {
    {"btnGetAllImage", "FormDLFile_btnGetAllImage", ListAction::GetAllImage},
    {"btnPrintImage", "FormDLFile_btnPrintImage", ListAction::PrintImage},
    {"btnDelCurImage", "FormDLFile_btnDelCurImage", ListAction::DelCurImage},
    {"btnDelAllImage", "FormDLFile_btnDelAllImage", ListAction::DelAllImage},
    {"btnGetAllTmp", "FormDLFile_btnGetAllTmp", ListAction::GetAllTmp},
    {"btnPrintTmp", "FormDLFile_btnPrintTmp", ListAction::PrintTmp},
    {"btnDelCurTmp", "FormDLFile_btnDelCurTmp", ListAction::DelCurTmp},
    {"btnDelAllTmp", "FormDLFile_btnDelAllTmp", ListAction::DelAllTmp},
    {"btnGetAutoTmp", "FormDLFile_btnGetAutoTmp", ListAction::GetAutoTmp},
    {"btnPrintAutoTmp", "FormDLFile_btnPrintAutoTmp", ListAction::PrintAutoTmp},
    {"btnDeleteAutoTmp", "FormDLFile_btnDeleteAutoTmp", ListAction::DeleteAutoTmp},
    {"btnSwitchAutoform", "FormDLFile_btnSwitchAutoform1", ListAction::SwitchAutoform},
};
// jobEnded selects "1.0" after the first printer read.
constexpr const char* kScales[] = {"1.0", "1.5", "2.0", "2.5", "3.0"};
// FormShow adds these, and jobEnded may select index 0 ("ZPL").
constexpr const char* kLanguages[] = {"ZPL", "DPL", "EPL", "TSPL"};

// Two columns, area and name, used for both the image and the template lists.
QTreeWidget* storedList(QWidget* parent, const char* name) {
    auto* list = named<QTreeWidget>(parent, name);
    list->setColumnCount(2);
    list->setRootIsDecorated(false);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->header()->setStretchLastSection(true);
    list->setMinimumHeight(110);
    return list;
}

// Empty text is accepted by the validator and refilled with "0" when editing finishes. Four digits
// allow positions up to 9999.
QLineEdit* numberField(QWidget* parent, const char* name, const char* value, int digits) {
    auto* field = named<QLineEdit>(parent, name);
    field->setText(value);
    field->setMaxLength(digits);
    field->setFixedWidth(60);
    // Digits only; an emptied field reads as 0.
    field->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), field));
    QObject::connect(field, &QLineEdit::editingFinished, field, [field] {
        if (field->text().isEmpty()) field->setText("0");
    });
    return field;
}

}  // namespace

// The plain window, without the kestrel restrictions.
TfrmDLFile::TfrmDLFile(AppContext& ctx, QWidget* parent) : TfrmDLFile(ctx, false, parent) {}

// The kestrel flag goes to the logic and also picks a distinct object name.
TfrmDLFile::TfrmDLFile(AppContext& ctx, bool kestrel, QWidget* parent)
    : DownloadDialog(ctx, parent), logic_(std::make_unique<FileManager>(DownloadsContext::Of(ctx), kestrel)) {
    setObjectName(kestrel ? "TfrmDLFile_Kestrel" : "TfrmDLFile");
    setModal(true);
    buildControls();
    LanguageIni();
}

TfrmDLFile::~TfrmDLFile() {
    // A running job is cancelled and waited for before the logic it uses goes.
    stopTransfer();
}

void TfrmDLFile::buildControls() {
    gpbDLFiles = named<QGroupBox>(this, "gpbDLFiles");
    auto* form = new QGridLayout(gpbDLFiles);
    lblDFUType = named<QLabel>(this, "lblDFUType");
    cmbFileType = named<QComboBox>(this, "cmbFileType");
    // readInputs casts the selected index to FileType, so these three items must follow that
    // enum's order.
    cmbFileType->addItems({"", "", ""});
    lblPPL_File = named<QLabel>(this, "lblPPL_File");
    cmbPPL = named<QComboBox>(this, "cmbPPL");
    lblImageTimes = named<QLabel>(this, "lblImageTimes");
    cmbImageTimes = named<QComboBox>(this, "cmbImageTimes");
    for (const char* s : kScales) cmbImageTimes->addItem(s);
    lblCarPosi = named<QLabel>(this, "lblCarPosi");
    ComboBox1 = named<QComboBox>(this, "ComboBox1");
    ComboBox1->addItems({"", ""});
    lblSelectFile = named<QLabel>(this, "lblSelectFile");
    txtFilePath = named<QLineEdit>(this, "txtFilePath");
    txtFilePath->setReadOnly(true);
    txtFilePath->setMinimumWidth(260);
    Button7 = named<QPushButton>(this, "Button7");
    Button7->setText("...");
    Button7->setFixedWidth(32);
    btnDLFile = named<QPushButton>(this, "btnDLFile");
    form->addWidget(lblDFUType, 0, 0);
    form->addWidget(cmbFileType, 0, 1);
    form->addWidget(lblPPL_File, 0, 2);
    form->addWidget(cmbPPL, 0, 3);
    // These share the cells of the language pair. cmbFileTypeChange shows one pair at a time:
    // scale for images, language for the other types.
    form->addWidget(lblImageTimes, 0, 2);
    form->addWidget(cmbImageTimes, 0, 3);
    form->addWidget(lblCarPosi, 1, 0);
    form->addWidget(ComboBox1, 1, 1);
    form->addWidget(lblSelectFile, 2, 0);
    auto* fileRow = new QHBoxLayout;
    fileRow->addWidget(txtFilePath, 1);
    fileRow->addWidget(Button7);
    form->addLayout(fileRow, 2, 1, 1, 3);

    lblPrintableWidth = named<QLabel>(this, "lblPrintableWidth");
    lblPrintableHeight = named<QLabel>(this, "lblPrintableHeight");
    lblDColumnOffset = named<QLabel>(this, "lblDColumnOffset");
    lblDRowOffset = named<QLabel>(this, "lblDRowOffset");
    tipPrintWidth = named<QLabel>(this, "tipPrintWidth");
    tipPrintHeight = named<QLabel>(this, "tipPrintHeight");
    // The defaults are 100 by 80 in size and 100, 100 in position. cmbFileTypeChange may hide
    // these fields and relabel their unit.
    txtPrintWidth = numberField(this, "txtPrintWidth", "100", 3);
    txtPrintHeight = numberField(this, "txtPrintHeight", "80", 3);
    txtXPosition = numberField(this, "txtXPosition", "100", 4);
    txtYPosition = numberField(this, "txtYPosition", "100", 4);
    auto* sizes = new QHBoxLayout;
    sizes->addWidget(txtPrintWidth);
    sizes->addWidget(tipPrintWidth);
    form->addWidget(lblPrintableWidth, 3, 0);
    form->addLayout(sizes, 3, 1);
    auto* heights = new QHBoxLayout;
    heights->addWidget(txtPrintHeight);
    heights->addWidget(tipPrintHeight);
    form->addWidget(lblPrintableHeight, 3, 2);
    form->addLayout(heights, 3, 3);
    form->addWidget(lblDColumnOffset, 4, 0);
    form->addWidget(txtXPosition, 4, 1);
    form->addWidget(lblDRowOffset, 4, 2);
    form->addWidget(txtYPosition, 4, 3);

    lblProgressInfo_F = named<QLabel>(this, "lblProgressInfo_F");
    ProgressBar2 = named<QProgressBar>(this, "ProgressBar2");
    ProgressBar2->setTextVisible(false);
    Label1 = named<QLabel>(this, "Label1");
    Label2 = named<QLabel>(this, "Label2");
    auto* progress = new QHBoxLayout;
    progress->addWidget(lblProgressInfo_F);
    progress->addWidget(ProgressBar2, 1);
    progress->addWidget(Label1);
    progress->addWidget(Label2);
    progress->addWidget(btnDLFile);
    form->addLayout(progress, 5, 0, 1, 4);
    lblSpace_File = named<QLabel>(this, "lblSpace_File");
    form->addWidget(lblSpace_File, 6, 0, 1, 4);

    // Builds one group box holding its list and the four buttons kListButtons[first] to [first +
    // 3]. Each button is stored at the same index in listButtons, so listButtons[i] always pairs
    // with kListButtons[i]. The box is taken by reference because the lambda assigns the member.
    auto section = [this](QGroupBox*& box, const char* name, QWidget* list, int first) {
        box = named<QGroupBox>(this, name);
        auto* layout = new QHBoxLayout(box);
        layout->addWidget(list, 1);
        auto* buttons = new QVBoxLayout;
        for (int i = first; i < first + 4; ++i) {
            auto* b = named<QPushButton>(this, kListButtons[i].name);
            b->setMinimumWidth(150);
            listButtons[static_cast<std::size_t>(i)] = b;
            buttons->addWidget(b);
        }
        buttons->addStretch(1);
        layout->addLayout(buttons);
    };
    // lvFonts holds the images and ListView1 the templates; see showResults.
    lvFonts = storedList(this, "lvFonts");
    ListView1 = storedList(this, "ListView1");
    lsbAutoTmp = named<QListWidget>(this, "lsbAutoTmp");
    lsbAutoTmp->setMinimumHeight(110);
    section(gpbImages, "gpbImages", lvFonts, 0);
    section(gpbTemplates, "gpbTemplates", ListView1, 4);
    section(gpbAutoTmp, "gpbAutoTmp", lsbAutoTmp, 8);
    // The click handler routes by index range: 0-3, 4-7 or 8-11. Each action is captured with its
    // button, and all three routes end in runList.
    for (int i = 0; i < 12; ++i) {
        const ListAction action = kListButtons[i].action;
        connect(listButtons[static_cast<std::size_t>(i)], &QPushButton::clicked, this, [this, i, action] {
            if (i < 4) DoActive_Bitmap(action);
            else if (i < 8) DoActive_Label(action);
            else DoActive_AutoTmp(action);
        });
    }

    auto* all = new QVBoxLayout(this);
    all->addWidget(gpbDLFiles);
    all->addWidget(gpbImages);
    all->addWidget(gpbTemplates);
    all->addWidget(gpbAutoTmp);

    connect(cmbFileType, &QComboBox::currentIndexChanged, this, &TfrmDLFile::cmbFileTypeChange);
    // A storage change starts a job at once, which is why FormShow presets this combo with its
    // signals blocked.
    connect(ComboBox1, &QComboBox::currentIndexChanged, this, &TfrmDLFile::ComboBox1Change);
    connect(cmbPPL, &QComboBox::currentIndexChanged, this, &TfrmDLFile::cmbPPLChange);
    connect(Button7, &QPushButton::clicked, this, &TfrmDLFile::Button7Click);
    connect(btnDLFile, &QPushButton::clicked, this, &TfrmDLFile::btnDLFileClick);
    // This must precede showProgress, which uses these widgets.
    setTransferWidgets(btnDLFile, ProgressBar2, lblProgressInfo_F, Label1, Label2);
    showProgress(false);
}

void TfrmDLFile::LanguageIni() {
    setWindowTitle(text("FormDLFile_Caption"));
    gpbDLFiles->setTitle(text("FormDLFile_gpbDLFiles"));
    lblImageTimes->setText(text("FormDLFile_lblImageTimes"));
    lblPPL_File->setText(text("FormDLFile_lblPPL_File"));
    lblDFUType->setText(text("FormDLFile_lblDFUType"));
    lblSelectFile->setText(text("FormDLFile_lblSelectFile"));
    lblCarPosi->setText(text("FormDLFile_lblCarPosi"));
    ComboBox1->setItemText(kAreaRam, text("FormDLFile_cmbLakeBoart1"));
    ComboBox1->setItemText(kAreaFlash, text("FormDLFile_cmbLakeBoart2"));
    lblProgressInfo_F->setText(text("FormDLF_ProgressInfo"));
    // The three type keys also title the three list sections, in the same order.
    const char* types[] = {"FormDLFile_cmbFileType_1", "FormDLFile_cmbFileType_2", "FormDLFile_cmbFileType_3"};
    for (int i = 0; i < 3; ++i) cmbFileType->setItemText(i, text(types[i]));
    gpbImages->setTitle(text(types[0]));
    gpbTemplates->setTitle(text(types[1]));
    gpbAutoTmp->setTitle(text(types[2]));
    // Button 11 starts with the "off" text. showResults switches it to match the logic's autoform
    // state.
    for (int i = 0; i < 12; ++i) listButtons[static_cast<std::size_t>(i)]->setText(text(kListButtons[i].key));
    lvFonts->setHeaderLabels({text("FormDLF_lvFontsItem0"), text("FormDLFile_lvImagesItem1")});
    ListView1->setHeaderLabels({text("FormDLF_lvFontsItem0"), text("FormDLFile_lvModulItem1")});
    lblPrintableWidth->setText(text("FormPrintTextLabel_lblPrintableWidth"));
    lblPrintableHeight->setText(text("FormPrintTextLabel_lblPrintableHeight"));
    lblDColumnOffset->setText(text("FormPrintTextLabel_lblDColumnOffset"));
    lblDRowOffset->setText(text("FormPrintTextLabel_lblDRowOffset"));
    tipPrintWidth->setText("mm");
    tipPrintHeight->setText("mm");
    btnDLFile->setText(text("msgDL"));
    ApplyLanguageFont(this, ctx_.localisation.font());
}

// ---- opening and closing -------------------------------------------------------------------

void TfrmDLFile::FormShow() {
    // The window is brought to the front for its first printer read.
    raise();
    activateWindow();
    // The language items are added here. FormShow runs once per window (see the base's showEvent),
    // so they are added only once. Index -1 leaves no language chosen until jobEnded picks one.
    // Blocked signals keep cmbPPLChange from clearing the lists.
    cmbPPL->blockSignals(true);
    for (const char* s : kLanguages) cmbPPL->addItem(s);
    cmbPPL->setCurrentIndex(-1);
    cmbPPL->blockSignals(false);
    // Flash is preset without firing ComboBox1Change, which would start a storage job. The combo
    // is then disabled, and nothing in this file enables it again.
    ComboBox1->blockSignals(true);
    ComboBox1->setCurrentIndex(kAreaFlash);
    ComboBox1->blockSignals(false);
    ComboBox1->setEnabled(false);
    // The first read sees flash storage and the initial controls.
    readInputs();
    run(Work::Show, Job::fromFunction("TfrmDLFile.FormShow", [logic = logic_.get()](JobContext&) {
            logic->FormShow();
            return JobEnding::finished();
        }));
}

// ---- controls ------------------------------------------------------------------------------------

void TfrmDLFile::cmbFileTypeChange() {
    // No selection (-1) is treated as the first type. The cast relies on the item order matching
    // FileType.
    const auto type = static_cast<FileType>(std::max(0, cmbFileType->currentIndex()));
    const bool image = type == FileType::Image;
    lblPPL_File->setVisible(!image);
    cmbPPL->setVisible(!image);
    lblImageTimes->setVisible(image);
    cmbImageTimes->setVisible(image);
    // The chosen path is dropped, because Button7Click's filter depends on the type.
    txtFilePath->clear();
    // The logic decides whether the size and position fields apply to this type and which unit
    // their labels show.
    const bool fields = logic_->printFieldsShown(type);
    for (QWidget* w : std::initializer_list<QWidget*>{lblPrintableWidth, lblPrintableHeight, lblDColumnOffset,
                                                      lblDRowOffset, tipPrintWidth, tipPrintHeight, txtPrintWidth,
                                                      txtPrintHeight, txtXPosition, txtYPosition})
        w->setVisible(fields);
    tipPrintWidth->setText(q(logic_->printUnit()));
    tipPrintHeight->setText(q(logic_->printUnit()));
}

void TfrmDLFile::ComboBox1Change() {
    readInputs();
    run(Work::Storage, Job::fromFunction("TfrmDLFile.ComboBox1Change", [logic = logic_.get()](JobContext&) {
            logic->StorageChanged();
            return JobEnding::finished();
        }));
}

// A language change only empties the three lists; they fill again after the next list or storage
// job.
void TfrmDLFile::cmbPPLChange() {
    lvFonts->clear();
    ListView1->clear();
    lsbAutoTmp->clear();
}

// Other types take only .prn files. Kestrel images take only bitmaps, and plain images also take
// JPEG, GIF and PNG.
void TfrmDLFile::Button7Click() {
    const bool image = cmbFileType->currentIndex() == static_cast<int>(FileType::Image);
    QString filter;
    if (!image) filter = "*.prn|*.prn";
    else if (logic_->kestrel()) filter = "*.bmp;*.BMP";
    else filter = "*.bmp;*.jpg;*.jpeg;*.gif;*.png;*.BMP;*.JPG;*.JPEG;*.GIF;*.PNG";
    // The dialog takes "name (patterns)"; the part before "|" is shown.
    const QString patterns = filter.section('|', 0, 0).replace(';', ' ');
    const QString path = QFileDialog::getOpenFileName(this, QString(), QString(), patterns + " (" + patterns + ")");
    if (path.isEmpty()) return;
    // A refused name is shown as an error box with just its text, and the previous path stays.
    if (auto refused = logic_->CheckChosenFileName(QFileInfo(path).fileName().toStdString())) {
        ctx_.MsgNotice(MsgIcon::Error, refused->text);
        return;
    }
    txtFilePath->setText(path);
}

void TfrmDLFile::readInputs() {
    FileManager::Inputs& in = logic_->inputs;
    in.type = static_cast<FileType>(std::max(0, cmbFileType->currentIndex()));
    // With no storage selected (-1), flash is assumed.
    in.storage = ComboBox1->currentIndex() < 0 ? kAreaFlash : ComboBox1->currentIndex();
    in.ppl = cmbPPL->currentText().toStdString();
    in.scale = cmbImageTimes->currentText().toStdString();
    in.path = txtFilePath->text().toStdString();
    in.widthMm = txtPrintWidth->text().toStdString();
    in.heightMm = txtPrintHeight->text().toStdString();
    in.x = txtXPosition->text().toStdString();
    in.y = txtYPosition->text().toStdString();
    // Each selection is -1 when no row is selected.
    in.selectedImage = lvFonts->currentItem() ? lvFonts->indexOfTopLevelItem(lvFonts->currentItem()) : -1;
    in.selectedTemplate = ListView1->currentItem() ? ListView1->indexOfTopLevelItem(ListView1->currentItem()) : -1;
    in.selectedAuto = lsbAutoTmp->currentRow();
    in.groupSeparator = QLocale().groupSeparator().toStdString();
}

// ---- download --------------------------------------------------------------------------------------

void TfrmDLFile::btnDLFileClick() { downloadClicked(); }

// ---- list buttons ---------------------------------------------------------------------------------

void TfrmDLFile::DoActive_Bitmap(ListAction action) { runList(action); }
void TfrmDLFile::DoActive_Label(ListAction action) { runList(action); }
void TfrmDLFile::DoActive_AutoTmp(ListAction action) { runList(action); }

// All twelve list buttons end here, and the action tells the logic which one was pressed.
void TfrmDLFile::runList(ListAction action) {
    readInputs();
    run(Work::List, Job::fromFunction("TfrmDLFile.list", [logic = logic_.get(), action](JobContext&) {
            logic->RunListAction(action);
            return JobEnding::finished();
        }));
}

// ---- jobs ---------------------------------------------------------------------------------------------

void TfrmDLFile::showBusy() {
    // ComboBox1 is not in this list, so its disabled state from FormShow is kept.
    const bool idle = !busy();
    for (QPushButton* b : listButtons) b->setEnabled(idle);
    for (QWidget* w : std::initializer_list<QWidget*>{cmbFileType, cmbPPL, cmbImageTimes, Button7, txtPrintWidth,
                                                      txtPrintHeight, txtXPosition, txtYPosition})
        w->setEnabled(idle);
    btnDLFile->setEnabled(downloadButtonEnabled());
    // This is decided only when idle, so during a job every list button stays disabled. Buttons
    // 4-11 and their two groups then follow the logic's template flag and are always off for
    // kestrel. An idle kestrel window thus enables buttons 0-3 only.
    if (idle) {
        const bool templates = !logic_->kestrel() && logic_->templateButtonsEnabled();
        for (int i = 4; i < 12; ++i) listButtons[static_cast<std::size_t>(i)]->setEnabled(templates);
        gpbTemplates->setEnabled(templates);
        gpbAutoTmp->setEnabled(templates);
    }
}

// The order is endWork, results, first-read defaults, notices, fallback error, and closeIfAsked
// last.
void TfrmDLFile::jobEnded(const JobEnding& ending) {
    const Work ended = endWork();
    showResults();
    if (ended == Work::Show) {
        // After the first read, ZPL is chosen for flavour 1 printers and for kestrel; otherwise no
        // language stays selected.
        if (logic_->flavour() == 1 || logic_->kestrel()) cmbPPL->setCurrentIndex(0);
        cmbImageTimes->setCurrentText("1.0");
        cmbFileType->setCurrentIndex(static_cast<int>(FileType::Image));
        // Called directly, because setting the index emits currentIndexChanged only when the index
        // actually changes.
        cmbFileTypeChange();
    }
    const bool noticed = showNotices();
    // A transfer that failed after it began says so by its ending's message.
    if (ended == Work::Download && ending.outcome == JobOutcome::Failed && !noticed && !ending.messageKey.empty())
        ctx_.ui.showMessage(
            {ctx_.Text("_MSG_Title_Error"), ctx_.Text(ending.messageKey), MsgIcon::Error, MsgButtons::Ok, 0, false});
    closeIfAsked();
}

// All three lists are rebuilt from the logic. Unlike the font window, no selection is kept.
void TfrmDLFile::showResults() {
    auto fill = [](QTreeWidget* list, const std::vector<StoredEntry>& entries, const QString& ram,
                   const QString& flash) {
        list->clear();
        for (const StoredEntry& e : entries)
            list->addTopLevelItem(new QTreeWidgetItem({e.area == kAreaRam ? ram : flash, q(e.name)}));
    };
    const QString ram = ComboBox1->itemText(kAreaRam), flash = ComboBox1->itemText(kAreaFlash);
    fill(lvFonts, logic_->images, ram, flash);
    fill(ListView1, logic_->templates, ram, flash);
    lsbAutoTmp->clear();
    for (const std::string& entry : logic_->autoTemplates) lsbAutoTmp->addItem(q(entry));
    lblSpace_File->setText(q(logic_->spaceText));
    // The switch button's text follows autoformOn after each job.
    listButtons[11]->setText(
        text(logic_->autoformOn ? "FormDLFile_btnSwitchAutoform2" : "FormDLFile_btnSwitchAutoform1"));
}

// Only passes kestrel as true; everything else comes from TfrmDLFile.
TfrmDLFile_Kestrel::TfrmDLFile_Kestrel(AppContext& ctx, QWidget* parent) : TfrmDLFile(ctx, true, parent) {}

}  // namespace zarvo
