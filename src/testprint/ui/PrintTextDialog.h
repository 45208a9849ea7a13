#pragma once
#include <QDialog>
#include <memory>
#include <string>

#include "testprint/TextPrinting.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace zarvo {

class AppContext;
class JobRunner;

// What the four print-text windows share: the text box, for the label
// windows the size fields with their ranges, the encoding check box and
// list, Print and Close. A click on Print runs the print as a job off the
// window's thread (the window stays painted and Print is disabled until the
// job has ended); the messages come from the logic.
class PrintTextDialog : public QDialog {
    Q_OBJECT
public:
    ~PrintTextDialog() override;

    // True while a print runs.
    bool printing() const;
    TextPrinting& logic() { return *logic_; }

    QLabel* lblContent = nullptr;
    QPlainTextEdit* txtPrintText = nullptr;
    QLabel *lblPrintableWidth = nullptr, *lblPrintableHeight = nullptr;
    QLineEdit *txtPrintableWidth = nullptr, *txtPrintableHeigh = nullptr;
    QLabel *lblMultiple1 = nullptr, *Label2 = nullptr;
    QCheckBox* cbxLanguage = nullptr;  // named CheckBox1 in the CPCL label window
    QComboBox* cmbInternationalCharacter = nullptr;
    QPushButton *btnPrint = nullptr, *btnClose = nullptr;

    void btnPrintClick();
    void btnCloseClick() { reject(); }
    void cbxLanguageClick();
    // Leaving a size field: empty (or negative) becomes "0".
    void CheckValue(QLineEdit* field);

protected:
    // `objectName` is the window's class name; `encodingBoxName` the
    // encoding check box's component name.
    PrintTextDialog(AppContext& ctx, PrintTextWindow window, const std::string& paperWidth, const char* objectName,
                    const char* encodingBoxName, QWidget* parent);
    void showEvent(QShowEvent* event) override;

private:
    void buildControls(const char* encodingBoxName);
    void FormShow();
    void layoutWindow();
    bool labelWindow() const;
    QString text(const char* key, const char* fallback) const;

    AppContext& ctx_;
    std::shared_ptr<TextPrinting> logic_;
    bool shown_ = false;
    // Last member: destroyed first, so a running print ends before what it uses goes.
    std::unique_ptr<JobRunner> runner_;
};

}  // namespace zarvo
