#pragma once
#include <QDialog>
#include <atomic>
#include <memory>
#include <optional>
#include <string>

#include "connection/AddressPicker.h"
#include "connection/NetworkSearch.h"

class QPushButton;
class QTreeWidget;

namespace zarvo {

class AppContext;
class JobRunner;

// The address picker: scans the network for printers and lets the user pick
// one address. The scan runs as a job; rows appear as answers arrive, and
// closing the window ends the scan at once.
class TForm13 : public QDialog {
    Q_OBJECT
public:
    explicit TForm13(AppContext& ctx, QWidget* parent = nullptr);
    ~TForm13() override;

    // Shows the picker modally; the chosen address when accepted, else nullopt.
    static std::optional<std::string> pick(AppContext& ctx, QWidget* parent);

    const AddressPicker& picker() const { return picker_; }
    bool scanning() const;
    // Options of the next scan (tests shorten the receive time-out).
    ScanOptions& scanOptions() { return options_; }

    QTreeWidget* lvPortList = nullptr;
    QPushButton *btnFW = nullptr, *btnOpen = nullptr, *btnClose = nullptr;

public slots:
    void btnFWClick();
    void lvPortListClick();
    void btnOpenClick();
    void btnCloseClick();

protected:
    void done(int r) override;

private:
    void refreshTexts();
    void addRow(const FoundPrinter& row);
    void scanEnded();
    void stopScan();

    AppContext& ctx_;
    AddressPicker picker_;
    SearchSettings settings_;
    ScanOptions options_;
    JobRunner* runner_ = nullptr;
    std::shared_ptr<std::atomic<bool>> stop_;
    std::shared_ptr<NetworkScanResult> lastResult_;
};

}  // namespace zarvo
