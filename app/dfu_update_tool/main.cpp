// The stand-in firmware tool: a window that lists USB devices in DFU mode,
// lets the technician choose a firmware file and runs dfu-util on the chosen
// device, showing its output and its exit status. From the command line:
//   --list                      the DFU devices, one a line
//   --run VID:PID[,PATH] FILE   dfu-util on that device; its output, then
//                               "dfu-util exit status N"; exits with N
#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QVBoxLayout>
#include <cstdio>
#include <cstring>
#include <iostream>

#include "DfuTool.h"

using namespace zarvo::dfutool;

namespace {

// Converts a std::string, as Text and DfuDevice::text return, to a QString for the widgets.
QString q(const std::string& s) { return QString::fromStdString(s); }

// Prints each DFU device's text on its own line and returns 0, or prints the no-device message and
// returns 1 when none is attached.
int listDevices() {
    const auto devices = ListDfuDevices();
    if (devices.empty()) {
        std::cout << Text("FormDfuTool_NoDevice", kNoDevice) << "\n";
        return 1;
    }
    for (const auto& d : devices) std::cout << d.text() << "\n";
    return 0;
}

// Exit codes are 2 for an unreadable device, 3 when dfu-util is not on PATH, 4 when it cannot be
// started, and otherwise dfu-util's own status as RunDfuUtil returns it.
int runCommandLine(const std::string& deviceText, const std::string& file) {
    const auto device = ParseDevice(deviceText);
    if (!device) {
        std::cout << Text("FormDfuTool_NotADevice", "Not a device: {0} (expected VID:PID or VID:PID,PATH)", deviceText)
                  << "\n";
        return 2;
    }
    const auto program = FindDfuUtil();
    if (!program) {
        std::cout << Text("FormDfuTool_NoDfuUtil", kNoDfuUtil) << "\n";
        return 3;
    }
    std::string error;
    // Each piece is flushed as it arrives, so dfu-util's progress shows while it runs.
    const int status = RunDfuUtil(
        *program, DfuUtilArguments(*device, file), [](const std::string& s) { std::cout << s << std::flush; }, &error);
    if (status < 0) {
        std::cout << Text("FormDfuTool_NotStarted", "dfu-util could not be started: {0}", error) << "\n";
        return 4;
    }
    std::cout << Text("FormDfuTool_ExitStatus", "dfu-util exit status {0}", std::to_string(status)) << "\n";
    return status;
}

// The window: devices, file, start, output.
class ToolWindow : public QDialog {
public:
    // Builds the window top to bottom: device list, file row, output pane, status line, then the
    // buttons.
    ToolWindow() {
        setWindowTitle("Dfu Update Tool");
        resize(560, 420);
        auto* layout = new QVBoxLayout(this);
        layout->addWidget(new QLabel(q(Text("FormDfuTool_Devices", "USB devices in DFU mode:")), this));
        devices_ = new QListWidget(this);
        layout->addWidget(devices_);
        auto* refresh = new QPushButton(q(Text("FormDfuTool_Refresh", "Refresh")), this);
        auto* fileRow = new QHBoxLayout;
        file_ = new QLineEdit(this);
        auto* browse = new QPushButton("...", this);
        fileRow->addWidget(new QLabel(q(Text("FormDfuTool_File", "Firmware file:")), this));
        fileRow->addWidget(file_);
        fileRow->addWidget(browse);
        layout->addLayout(fileRow);
        output_ = new QPlainTextEdit(this);
        output_->setReadOnly(true);
        layout->addWidget(output_);
        status_ = new QLabel(this);
        layout->addWidget(status_);
        auto* buttons = new QHBoxLayout;
        start_ = new QPushButton(q(Text("FormDfuTool_Start", "Start")), this);
        auto* close = new QPushButton(q(Text("FormDfuTool_Close", "Close")), this);
        buttons->addWidget(refresh);
        buttons->addStretch();
        buttons->addWidget(start_);
        buttons->addWidget(close);
        layout->addLayout(buttons);
        // The handlers are connected with this as their context, so they are dropped together with
        // the window.
        connect(refresh, &QPushButton::clicked, this, [this] { fill(); });
        connect(browse, &QPushButton::clicked, this, [this] {
            const QString f =
                QFileDialog::getOpenFileName(this, q(Text("FormDfuTool_File", "Firmware file:")), file_->text());
            // A cancelled dialog returns an empty name, which leaves the file field unchanged.
            if (!f.isEmpty()) file_->setText(f);
        });
        connect(start_, &QPushButton::clicked, this, [this] { start(); });
        connect(close, &QPushButton::clicked, this, &QDialog::reject);
        // This runs last because fill writes to devices_ and status_, which only exist from this
        // point on.
        fill();
    }

private:
    void fill() {
        // Clearing first keeps list row i in step with found_[i], which start relies on.
        devices_->clear();
        found_ = ListDfuDevices();
        for (const auto& d : found_) devices_->addItem(QString::fromStdString(d.text()));
        if (found_.empty()) status_->setText(q(Text("FormDfuTool_NoDevice", kNoDevice)));
        else {
            // Selecting the first device lets Start work without a click on the list.
            devices_->setCurrentRow(0);
            status_->clear();
        }
    }
    // Before anything runs, this checks for dfu-util, for a selected row inside found_ and for a
    // file name; each failure goes through fail and returns.
    void start() {
        const auto program = FindDfuUtil();
        if (!program) return fail(Text("FormDfuTool_NoDfuUtil", kNoDfuUtil));
        const int row = devices_->currentRow();
        if (row < 0 || row >= static_cast<int>(found_.size())) return fail(Text("FormDfuTool_NoDevice", kNoDevice));
        if (file_->text().isEmpty()) return fail(Text("FormDfuTool_ChooseFile", "Choose the firmware file first."));
        QStringList args;
        for (const auto& a : DfuUtilArguments(found_[static_cast<std::size_t>(row)], file_->text().toStdString()))
            args << QString::fromStdString(a);
        output_->clear();
        auto* process = new QProcess(this);
        // Merged channels put stderr into the same readyRead stream, so the output pane shows both
        // streams in arrival order.
        process->setProcessChannelMode(QProcess::MergedChannels);
        connect(process, &QProcess::readyRead, this,
                [this, process] { output_->insertPlainText(QString::fromLocal8Bit(process->readAll())); });
        connect(process, &QProcess::finished, this, [this, process](int code, QProcess::ExitStatus how) {
            start_->setEnabled(true);
            status_->setText(q(how == QProcess::NormalExit
                                   ? Text("FormDfuTool_ExitStatus", "dfu-util exit status {0}", std::to_string(code))
                                   : Text("FormDfuTool_Crashed", "dfu-util ended abnormally")));
            // deleteLater frees the process after this handler returns, not while Qt is still
            // emitting its signal.
            process->deleteLater();
        });
        connect(process, &QProcess::errorOccurred, this, [this, process](QProcess::ProcessError e) {
            // Only a failed start is handled here; after a crash Qt still emits finished, and that
            // handler re-enables Start.
            if (e != QProcess::FailedToStart) return;
            start_->setEnabled(true);
            status_->setText(q(Text("FormDfuTool_NotStarted", "dfu-util could not be started: {0}",
                                    process->errorString().toStdString())));
        });
        // Start is disabled and the running text is set before start(), so that a failure reported
        // from within start() is not undone by these lines.
        start_->setEnabled(false);
        status_->setText(q(Text("FormDfuTool_Running", "Running dfu-util ...")));
        process->start(QString::fromStdString(*program), args);
    }
    // Shows the message both in the status line and in a warning box.
    void fail(const std::string& text) {
        status_->setText(q(text));
        QMessageBox::warning(this, windowTitle(), q(text));
    }

    // The dialog owns these widgets as their parent; the pointers only reach them.
    QListWidget* devices_;
    QLineEdit* file_;
    QPlainTextEdit* output_;
    QLabel* status_;
    QPushButton* start_;
    // The devices from the last fill, in list row order.
    std::vector<DfuDevice> found_;
};

}  // namespace

int main(int argc, char** argv) {
    // Command-line modes are checked before any QApplication exists, so they never build the
    // window.
    if (argc >= 2 && std::strcmp(argv[1], "--list") == 0) return listDevices();
    if (argc >= 2 && std::strcmp(argv[1], "--run") == 0) {
        // --run needs exactly a device and a file; any other count prints the usage text and exits
        // with 2.
        if (argc != 4) {
            std::cout << "usage: --run VID:PID[,PATH] FILE\n";
            return 2;
        }
        return runCommandLine(argv[2], argv[3]);
    }
    // Any other arguments open the window, and the exit code is the event loop's.
    QApplication app(argc, argv);
    ToolWindow window;
    window.show();
    return app.exec();
}
