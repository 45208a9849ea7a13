/*
 * Collects test text for the print-text windows and hands it to a TextPrinting object as a
 * background job. The constructor creates only the controls the window kind needs, so the other
 * widget pointers stay null, and later code tests those pointers (txtPrintableWidth, cbxLanguage)
 * rather than the kind. The first show event fills in localised texts, default sizes, code pages
 * and visibility from the logic, then places every widget at fixed coordinates. Print copies the
 * form into a PrintTextRequest, disables itself and starts the job. The runner's ended signal
 * enables it again.
 */
#include "testprint/ui/PrintTextDialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "context/AppContext.h"
#include "core/ui/JobRunner.h"
#include "core/ui/LanguageFontApplier.h"
#include "core/ui/WidgetHelpers.h"

namespace zarvo {

namespace {
// Pixel geometry used by layoutWindow: the dialog is always kWidth wide, and its height is summed
// from these values and the rows that are shown.
constexpr int kMargin = 12;
constexpr int kWidth = 480;
constexpr int kTextHeight = 180;
constexpr int kRowHeight = 24;
constexpr int kButtonWidth = 90;
constexpr int kButtonHeight = 30;
}  // namespace

// logic_ is a shared_ptr because the print job's lambda captures its own copy, which keeps the
// TextPrinting alive for the job's whole run.
PrintTextDialog::PrintTextDialog(AppContext& ctx, PrintTextWindow window, const std::string& paperWidth,
                                 const char* objectName, const char* encodingBoxName, QWidget* parent)
    : QDialog(parent),
      ctx_(ctx),
      logic_(std::make_shared<TextPrinting>(ctx, window, paperWidth)),
      runner_(std::make_unique<JobRunner>()) {
    setObjectName(objectName);
    setModal(true);
    setWindowTitle(QStringLiteral("打印测试文本"));
    // This runs after logic_ is initialised (it is declared before runner_), which it must,
    // because labelWindow() reads logic_->window().
    buildControls(encodingBoxName);
    // Print is enabled again whatever the ending was; btnPrintClick disabled it. The connection
    // uses this as its context, so it is dropped with the dialog.
    connect(runner_.get(), &JobRunner::ended, this, [this](const JobEnding&) { btnPrint->setEnabled(true); });
}

// The runner is destroyed in the destructor body, while logic_, btnPrint and the other child
// widgets, which the QDialog base deletes later, still exist.
PrintTextDialog::~PrintTextDialog() { runner_.reset(); }

// The runner is null only after the destructor has reset it.
bool PrintTextDialog::printing() const { return runner_ && runner_->busy(); }

// Only the two label kinds get size fields. buildControls, FormShow and layoutWindow all branch on
// this.
bool PrintTextDialog::labelWindow() const {
    return logic_->window() == PrintTextWindow::Label || logic_->window() == PrintTextWindow::LabelCpcl;
}

// An empty string from the context falls back to the built-in text, so a key whose translation is
// empty also shows the fallback.
QString PrintTextDialog::text(const char* key, const char* fallback) const {
    const std::string t = ctx_.Text(key);
    return t.empty() ? QString::fromUtf8(fallback) : q(t);
}

void PrintTextDialog::buildControls(const char* encodingBoxName) {
    lblContent = named<QLabel>(this, "lblContent");
    txtPrintText = named<QPlainTextEdit>(this, "txtPrintText");
    btnPrint = named<QPushButton>(this, "btnPrint");
    btnClose = named<QPushButton>(this, "btnClose");
    connect(btnPrint, &QPushButton::clicked, this, &PrintTextDialog::btnPrintClick);
    connect(btnClose, &QPushButton::clicked, this, &PrintTextDialog::btnCloseClick);
    if (labelWindow()) {
        lblPrintableWidth = named<QLabel>(this, "lblPrintableWidth");
        lblPrintableHeight = named<QLabel>(this, "lblPrintableHeight");
        txtPrintableWidth = named<QLineEdit>(this, "txtPrintableWidth");
        txtPrintableHeigh = named<QLineEdit>(this, "txtPrintableHeigh");
        lblMultiple1 = named<QLabel>(this, "lblMultiple1");
        Label2 = named<QLabel>(this, "Label2");
        for (QLineEdit* field : {txtPrintableWidth, txtPrintableHeigh}) {
            // CheckImportNumber: digits only.
            field->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,4}"), field));
            // The field is captured, so one lambda form serves both size fields.
            connect(field, &QLineEdit::editingFinished, this, [this, field] { CheckValue(field); });
        }
    }
    // Form25 gets no encoding controls. cbxLanguage stays null, and FormShow, layoutWindow and
    // btnPrintClick skip the encoding part. The check box's object name comes from the caller.
    if (logic_->window() != PrintTextWindow::Form25) {
        cbxLanguage = named<QCheckBox>(this, encodingBoxName);
        cmbInternationalCharacter = named<QComboBox>(this, "cmbInternationalCharacter");
        // The list is usable only while the box is checked (see cbxLanguageClick).
        cmbInternationalCharacter->setEnabled(false);
        connect(cbxLanguage, &QCheckBox::clicked, this, &PrintTextDialog::cbxLanguageClick);
    }
}

void PrintTextDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // showEvent fires on every show. shown_ makes FormShow run once, so a later show does not
    // refill the list or undo the user's sizes.
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void PrintTextDialog::FormShow() {
    setWindowTitle(text("FormPrintText_Caption", "打印测试文本"));
    lblContent->setText(labelWindow() ? text("FormPrintTextLabel_lblContent", "请输入您要打印的文字：(长度<5000)")
                                      : text("FormPrintText_lblContent", "请输入您要打印的文字：(长度<5000)"));
    btnPrint->setText(text("FormPrintText_btnPrint", "打印"));
    btnClose->setText(text("_Close", "关闭"));
    const TextPrinting& l = *logic_;
    if (labelWindow()) {
        lblPrintableWidth->setText(text("FormPrintTextLabel_lblPrintableWidth", "打印宽度："));
        lblPrintableHeight->setText(text("FormPrintTextLabel_lblPrintableHeight", "打印高度："));
        // The defaults and the range captions both come from the logic's size data for this window
        // and paper width.
        txtPrintableWidth->setText(q(l.sizes().defaultWidth));
        txtPrintableHeigh->setText(q(l.sizes().defaultHeight));
        lblMultiple1->setText(q(l.sizes().widthRange()));
        Label2->setText(q(l.sizes().heightRange()));
        // All six size widgets follow sizeFieldsVisible. layoutWindow also skips their row when it
        // is false, so the dialog gets shorter.
        for (QWidget* w : std::initializer_list<QWidget*>{lblPrintableWidth, lblPrintableHeight, txtPrintableWidth,
                                                          txtPrintableHeigh, lblMultiple1, Label2})
            w->setVisible(l.sizeFieldsVisible());
    }
    if (cbxLanguage) {
        cbxLanguage->setText(text("FormPrintText_cbxLanguage", "指定编码"));
        cmbInternationalCharacter->clear();
        // Each item's data is its code page, which btnPrintClick reads back with currentData().
        for (const CodePageChoice& c : l.codePages()) cmbInternationalCharacter->addItem(q(c.name), c.codePage);
        // With no selection, currentData() is an invalid QVariant, so a print made without ever
        // checking the box sends code page 0.
        cmbInternationalCharacter->setCurrentIndex(-1);
        cbxLanguage->setVisible(l.encodingVisible());
        cmbInternationalCharacter->setVisible(l.encodingVisible());
        // The box may be enabled, but the list stays disabled until the box is checked.
        cbxLanguage->setEnabled(l.encodingEnabled());
        cmbInternationalCharacter->setEnabled(false);
    }
    ApplyLanguageFont(this, ctx_.localisation.font());
    // Layout comes after the visibility flags are settled, since it leaves out the hidden rows.
    layoutWindow();
    txtPrintText->setFocus();
}

// Rows are stacked downwards from y. Example with both optional rows: 12 → 40 after the caption,
// 230 after the text box, 262 and 294 after the size rows, 326 after the encoding row, 332 after
// the extra 6; the dialog is then 332 + 30 + 12 = 374 high. With no optional rows it is 236 + 42 =
// 278.
void PrintTextDialog::layoutWindow() {
    int y = kMargin;
    lblContent->setGeometry(kMargin, y, kWidth - 2 * kMargin, kRowHeight);
    y += kRowHeight + 4;
    txtPrintText->setGeometry(kMargin, y, kWidth - 2 * kMargin, kTextHeight);
    y += kTextHeight + 10;
    if (labelWindow() && logic_->sizeFieldsVisible()) {
        // Each row is a caption, its edit field and the range label beside it.
        const std::pair<QLabel*, std::pair<QLineEdit*, QLabel*>> rows[] = {
            {lblPrintableWidth, {txtPrintableWidth, lblMultiple1}}, {lblPrintableHeight, {txtPrintableHeigh, Label2}}};
        for (const auto& [caption, field] : rows) {
            caption->setGeometry(kMargin, y, 110, kRowHeight);
            field.first->setGeometry(kMargin + 115, y, 80, kRowHeight);
            field.second->setGeometry(kMargin + 200, y, 120, kRowHeight);
            y += kRowHeight + 8;
        }
    }
    if (cbxLanguage && logic_->encodingVisible()) {
        cbxLanguage->setGeometry(kMargin, y, 140, kRowHeight);
        cmbInternationalCharacter->setGeometry(kMargin + 145, y, kWidth - 2 * kMargin - 145, kRowHeight);
        y += kRowHeight + 8;
    }
    y += 6;
    // Close is right-aligned at x = 480 - 12 - 90 = 378, and Print sits 10 px to its left at 278.
    btnClose->setGeometry(kWidth - kMargin - kButtonWidth, y, kButtonWidth, kButtonHeight);
    btnPrint->setGeometry(btnClose->x() - 10 - kButtonWidth, y, kButtonWidth, kButtonHeight);
    // The size is fixed, so the dialog cannot be resized away from this hand-made layout.
    setFixedSize(kWidth, y + kButtonHeight + kMargin);
}

// QCheckBox::clicked fires only on user interaction. The first time the box is checked, item 0 is
// selected if the list has items and nothing is selected yet; unchecking keeps the selection.
void PrintTextDialog::cbxLanguageClick() {
    const bool on = cbxLanguage->isChecked();
    cmbInternationalCharacter->setEnabled(on);
    if (on && cmbInternationalCharacter->currentIndex() < 0 && cmbInternationalCharacter->count() > 0)
        cmbInternationalCharacter->setCurrentIndex(0);
}

void PrintTextDialog::CheckValue(QLineEdit* field) {
    const QString t = field->text().trimmed();
    // Only empty or minus-prefixed text is replaced. The range shown beside the field is not
    // enforced here.
    if (t.isEmpty() || t.startsWith('-')) field->setText("0");
}

void PrintTextDialog::btnPrintClick() {
    // This ignores clicks while a job runs, in addition to Print being disabled.
    if (printing()) return;
    PrintTextRequest request;
    request.text = txtPrintText->toPlainText().toStdString();
    // Only the label windows created the size fields, and they were created together, so one
    // pointer test covers both. Otherwise the request's width and height keep their defaults.
    if (txtPrintableWidth) {
        request.width = txtPrintableWidth->text().toStdString();
        request.height = txtPrintableHeigh->text().toStdString();
    }
    if (cbxLanguage) {
        request.encodingChecked = cbxLanguage->isChecked();
        request.codePage = cmbInternationalCharacter->currentData().toInt();
    }
    btnPrint->setEnabled(false);
    // The request and a logic_ copy are captured by value, so the job never touches widgets. The
    // job reports a finished ending once Print returns.
    runner_->start(Job::fromFunction("PrintText", [logic = logic_, request](JobContext&) {
        logic->Print(request);
        return JobEnding::finished();
    }));
}

}  // namespace zarvo
