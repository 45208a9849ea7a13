#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "connection/PrinterChannel.h"
#include "core/AppGlobals.h"
#include "core/Clock.h"
#include "core/Job.h"
#include "core/Settings.h"
#include "core/UiPort.h"
#include "downloads/DownloadJob.h"
#include "downloads/GraphicsPayloads.h"
#include "downloads/StoredFileCommands.h"
#include "protocol/KeyValueProtocol.h"

namespace zarvo {

class AppContext;
class ChannelSession;

// The pieces of the application that the file window's logic uses.
struct DownloadsContext {
    AppGlobals& globals;
    PrinterChannel& channel;
    const KeyValueProtocol& protocolSettings;
    const Settings& settings;

    static DownloadsContext Of(AppContext& ctx);
    std::string catalogue(const std::string& key) const;
    std::string Text(const std::string& key) const { return channel.messages().Text(key); }
};

// The items of cmbFileType.
enum class FileType { Image = 0, Template = 1, AutoTemplate = 2 };
// How stored files of one type are listed, printed and deleted.
enum class PrinterKind { KeyValue, Tspl, Dpl, Zpl };

// One message box the window shows once the work has ended: its icon decides
// the caption (information: message title, warning: warning title, error:
// error title). `key` is the language key it came from.
struct Notice {
    MsgIcon icon = MsgIcon::Error;
    std::string key;
    std::string text;
    bool operator==(const Notice&) const = default;
};

// The twelve list buttons of the file window.
enum class ListAction {
    GetAllImage,
    PrintImage,
    DelCurImage,
    DelAllImage,
    GetAllTmp,
    PrintTmp,
    DelCurTmp,
    DelAllTmp,
    GetAutoTmp,
    PrintAutoTmp,
    DeleteAutoTmp,
    SwitchAutoform,
};

// The logic of the file window and its reduced twin: what the printer holds,
// the free memory, the list buttons and the download. Every operation that
// talks to the printer opens the TSPL channel on the selected port, and
// closes it at its end whatever happened; it runs off the window's thread as
// a job and shows nothing itself: what the user must see is collected as
// notices, which the window shows on its own thread. One operation runs at a
// time; the window reads the results only after it ended.
class FileManager {
public:
    FileManager(DownloadsContext ctx, bool kestrel);

    // What the window's controls say, set on the window's thread while no
    // operation runs.
    struct Inputs {
        FileType type = FileType::Image;
        int storage = kAreaFlash;  // ComboBox1
        std::string ppl;           // cmbPPL text
        std::string scale = "1.0";
        std::string path;
        std::string widthMm = "100", heightMm = "80", x = "100", y = "100";
        int selectedImage = -1, selectedTemplate = -1, selectedAuto = -1;
        std::string groupSeparator = ",";  // thousands separator of the user's locale
    };
    Inputs inputs;

    bool kestrel() const { return kestrel_; }
    int flavour() const { return flavour_; }
    const std::string& language() const { return language_; }
    const DplControlCodes& controlCodes() const { return codes_; }
    // Download-list membership and the printer kinds of the current printer.
    bool inDownloadList() const;
    bool templateButtonsEnabled() const;
    PrinterKind imageKind() const;
    PrinterKind templateKind() const;
    // The four print fields are shown (flavour 1, image type, a listed model
    // speaking "tsc" or "dpl"); the unit is "m" for DPL.
    bool printFieldsShown(FileType type) const;
    std::string printUnit() const { return language_ == "dpl" ? "m" : "mm"; }

    // ---- results (read after an operation ended) ----------------------------------
    std::vector<StoredEntry> images;
    std::vector<StoredEntry> templates;
    std::vector<std::string> autoTemplates;  // one entry: the names joined with ","
    bool autoformOn = false;
    std::string spaceText;  // lblSpace_File ("" when unknown)
    std::optional<std::int64_t> freeBytes;
    // Notices of the last operation, taken by the window.
    std::vector<Notice> takeNotices();

    // ---- operations (off the window's thread) -------------------------------------
    // Opening: the library handle, the free space, the printer language by
    // flavour, the DPL control codes and the auto-mode state.
    void FormShow();
    // ComboBox1Change: the space and the image list.
    void StorageChanged();
    void RunListAction(ListAction action);

    // The name check of the browse button; nullopt when the name is accepted.
    std::optional<Notice> CheckChosenFileName(const std::string& fileNameOnly) const;

    // btnDLFileClick when idle: a job that prepares (open, convert, announce)
    // and sends the file, then refreshes the list and the space. Null when the
    // click ends before anything starts (a notice may say why).
    std::shared_ptr<TransferJob> StartDownload(TransferTiming timing = {});
    // The DownloadJob of the transfer that runs or ran last.
    std::shared_ptr<DownloadJob> download() const { return download_; }

    // GetSpace with the connection already open; false when an answer is missing.
    bool GetSpace(KeyValueProtocol& kv);
    // The thousands-grouped amount text (locale grouping decided by the window).
    static std::string GroupThousands(std::int64_t value, const std::string& separator = ",");

private:
    using Session = ChannelSession;
    void notice(MsgIcon icon, const std::string& key, std::string text = {});
    void readLanguage(KeyValueProtocol& kv);
    void listImages(Session& s);
    void listTemplates(Session& s);
    void listAuto(Session& s);
    void okWait(KeyValueProtocol& kv);
    void deleteImage(Session& s, const StoredEntry& entry);
    void deleteTemplate(Session& s, const std::string& name, int area);
    void printImage(Session& s, const StoredEntry& entry);
    JobEnding prepareDownload(Session& s, JobContext& context);
    JobEnding oneWriteDownload(Session& s, const std::string& bytes, int pauseMs);
    void afterTransfer(Session& s);

    DownloadsContext ctx_;
    bool kestrel_;
    int flavour_ = 1;
    std::string language_;
    DplControlCodes codes_{};
    std::vector<std::string> lastAutoAnswer_;  // names of the last getval "autoform" as received
    std::vector<Notice> notices_;
    std::shared_ptr<DownloadJob> download_;
    std::shared_ptr<Session> transferSession_;
};

// Names of the text keys of the window's messages.
inline constexpr const char* kDownloadSuccessKey = "_DownloadSuccess";
inline constexpr const char* kNoSpaceKey = "mNoSP";

}  // namespace zarvo
