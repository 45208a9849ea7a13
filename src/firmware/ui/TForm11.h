#pragma once
#include <QDialog>
#include <atomic>
#include <memory>
#include <string>

#include "connection/NetworkSearch.h"
#include "firmware/BatchUpdate.h"

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;
class QTreeWidget;

namespace zarvo {

class AppContext;
class JobRunner;

// The batch update window: scans the network for printers on the batch
// port, lists each address once, and updates every listed printer with one
// firmware package. The logic is BatchUpdate; this window turns clicks into
// its calls, pumps its workers' changes every 50 ms and shows the rows.
// Closing during a run asks first, stops the workers and closes once they
// have all ended.
class TForm11 : public QDialog {
    Q_OBJECT
public:
    explicit TForm11(AppContext& ctx, QWidget* parent = nullptr);
    ~TForm11() override;

    BatchUpdate& batch() { return *batch_; }
    bool scanning() const;
    // Options of the next scan (tests shorten the receive time-out and aim it).
    ScanOptions& scanOptions() { return options_; }
    SearchSettings& searchSettings() { return search_; }
    // The file choice without the file dialog (the dialog's result goes here).
    void chooseFile(const std::string& path);

    QTreeWidget *lvPortList = nullptr, *listFailPort = nullptr;
    QLabel *lblImagesList = nullptr, *lblUpdateFW = nullptr;
    QGroupBox* gpbSelectFile = nullptr;
    QLineEdit* txtFileName = nullptr;
    QPushButton *Button2 = nullptr, *btnFW = nullptr, *btnDownload = nullptr, *btnClose = nullptr;
    QTimer* timPump = nullptr;

public slots:
    void btnFWClick();
    void Button2Click();
    void btnDownloadClick();
    void btnCloseClick();

protected:
    void done(int r) override;

private:
    void LanguageIni();
    void addRow(const FoundPrinter& row);
    void scanEnded();
    void stopScan();
    void pumpTick();
    // Shows the changed rows, the failure list and the buttons' state.
    void refresh();

    AppContext& ctx_;
    std::unique_ptr<BatchUpdate> batch_;
    SearchSettings search_;
    ScanOptions options_;
    JobRunner* runner_ = nullptr;
    std::shared_ptr<std::atomic<bool>> stop_;
    std::shared_ptr<NetworkScanResult> lastResult_;
    int shownFailures_ = -1;
    bool closing_ = false;
};

}  // namespace zarvo
