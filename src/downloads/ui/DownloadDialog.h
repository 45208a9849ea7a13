#pragma once
#include <QString>
#include <memory>
#include <vector>

#include "core/ui/JobDialog.h"
#include "downloads/FileManager.h"

class QLabel;
class QProgressBar;
class QPushButton;

namespace zarvo {

class AppContext;
class DownloadJob;

// What the file and font windows share: one printer exchange at a time as a
// job, a download button that turns into its cancel while the transfer runs,
// the packet progress, and the logic's notices shown as message boxes.
// Closing during a transfer cancels it and closes once the sender has ended.
class DownloadDialog : public JobDialog {
public:
    ~DownloadDialog() override;

protected:
    enum class Work { None, Show, Storage, List, Delete, Test, Download };

    explicit DownloadDialog(AppContext& ctx, QWidget* parent = nullptr);

    // The download button and the progress widgets, once built.
    void setTransferWidgets(QPushButton* download, QProgressBar* bar, QLabel* info, QLabel* done, QLabel* total);

    // The window's logic, reached through these.
    virtual std::shared_ptr<DownloadJob> runningDownload() const = 0;
    virtual std::shared_ptr<Job> startDownload() = 0;
    virtual std::vector<Notice> takeNotices() = 0;
    // Reads the controls into the logic's inputs before an exchange.
    virtual void readInputs() = 0;
    // Enables the controls for the window's state.
    virtual void showBusy() = 0;
    // The first showing: reads what the printer holds.
    virtual void FormShow() = 0;
    void showEvent(QShowEvent* event) override;

    bool run(Work work, std::shared_ptr<Job> job);
    // The download button: starts a download, or cancels the running one (the
    // sender stops before its next packet; the button comes back at once).
    void downloadClicked();
    // The work that ended, with the download button back to its download text.
    Work endWork();
    // The download button is enabled while idle and, during a transfer, for its cancel.
    bool downloadButtonEnabled() const;
    // Cancels a running transfer and waits for the job: for the destructors,
    // before the logic the job uses goes.
    void stopTransfer();

    void showProgress(bool visible);
    void showNotice(const Notice& n);
    // Shows the logic's notices; false when there were none.
    bool showNotices();
    QString text(const char* key) const;

    AppContext& ctx_;
    Work work_ = Work::None;
    bool cancelled_ = false;

private:
    void jobProgress(qint64 done, qint64 total) override;
    void closeRequested() override;

    QPushButton* download_ = nullptr;
    QProgressBar* bar_ = nullptr;
    QLabel *info_ = nullptr, *done_ = nullptr, *total_ = nullptr;
    bool shown_ = false;
};

}  // namespace zarvo
