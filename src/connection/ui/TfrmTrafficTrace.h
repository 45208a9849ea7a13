#pragma once
#include <QDialog>
#include <functional>
#include <string>

class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace zarvo {

class AppContext;
class TraceRing;

// The traffic trace of this run: the latest exchanges with the printers as
// the connection's trace point recorded them (secrets masked), with saving to
// a file and clearing.
class TfrmTrafficTrace : public QDialog {
    Q_OBJECT
public:
    TfrmTrafficTrace(AppContext& ctx, TraceRing& ring, QWidget* parent = nullptr);

    // The file Save writes (empty: nothing saved). A file dialog by default;
    // tests give a path.
    using FileChooser = std::function<QString()>;
    void setFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }

    QPlainTextEdit* memTrace = nullptr;
    QLabel* lblCount = nullptr;
    QPushButton *btnRefresh = nullptr, *btnSave = nullptr, *btnClear = nullptr, *btnClose = nullptr;

public slots:
    void btnRefreshClick();
    void btnSaveClick();
    void btnClearClick();

private:
    std::string text(const char* key) const;
    AppContext& ctx_;
    TraceRing& ring_;
    FileChooser chooseFile_;
};

}  // namespace zarvo
