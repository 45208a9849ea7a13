#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/Job.h"
#include "downloads/DownloadJob.h"
#include "downloads/FileManager.h"
#include "downloads/FontCommands.h"

namespace zarvo {

// How the font window downloads the chosen file.
enum class FontPath {
    Language,  // the printer's own language (ZPL, TSPL, DPL), pieces without acknowledgement
    Block,     // key/value flavour 1: do "download" "fonts", block packets
    Chunk,     // key/value flavour 2: setval "file_info", chunk packets
};

// The fixed waits of the font window.
struct FontTiming {
    TransferTiming transfer{200, 300, 5, 20};  // block acknowledgements: 300 ms x 5
    int announceWaitMs = 100;
    int endPauseMs = 2000;       // after the last packet, before the list refresh
    int zplListWaitMs = 3500;    // the ZPL list after a language download
    int tsplListPauseMs = 3000;  // before the TSPL list after a language download
    int dplListPauseMs = 2500;   // before the DPL list after a language download
    int deleteReadPauseMs = 800;
    int deleteSpacePauseMs = 500;
};

inline constexpr std::size_t kLanguagePieceSize = 2048;
inline constexpr std::size_t kMaxTestTextChars = 255;
inline constexpr const char* kFontNotDeletedKey = "FormDLF_msgNotDeleted";

// The logic of the font window: the fonts a printer holds, its free memory,
// the download of a font file by one of three paths, deleting and printing a
// test label in a stored font. Every operation that talks to the printer
// opens the TSPL channel on the selected port and closes it at its end
// whatever happened; it runs off the window's thread and shows nothing:
// what the user must see is collected as notices for the window.
class FontManager {
public:
    FontManager(DownloadsContext ctx, bool debugMode, FontTiming timing = {});

    struct Inputs {
        int storage = kAreaFlash;  // cmbFontID
        std::string path;
        int selected = -1;
        std::string testText;  // UTF-8
        std::string widthMm = "30", heightMm = "30";
        std::string fontId = "51", x = "20", y = "20", labelWidthMm = "100", labelHeightMm = "80";
        bool encodingChecked = false;
        std::string encodingEntry;   // the chosen text of cmbInternationalCharacter
        std::string doubleByteText;  // the text of "FormMain_Label_doubleByte"
        std::string groupSeparator = ",";
    };
    Inputs inputs;

    int flavour() const { return flavour_; }
    const std::string& language() const { return language_; }
    const DplControlCodes& controlCodes() const { return codes_; }
    bool inDownloadList() const;
    // The DPL fields (font ID, offsets, label size) are shown.
    bool dplFieldsShown() const;
    // How the printer lists, deletes and prints its fonts: in its own language
    // only where the download uses it (path() == Language).
    PrinterKind kind() const;
    // The path a download takes now.
    FontPath path() const;

    // ---- results (read after an operation ended) -------------------------------
    std::vector<StoredEntry> fonts;
    std::string spaceText;
    std::optional<std::int64_t> freeBytes;
    std::vector<Notice> takeNotices();

    // ---- operations (off the window's thread) ----------------------------------
    // Opening: the free space (and the language), the font list.
    void FormShow();
    void GetAllFonts();
    // Both delete buttons.
    void Delete(bool all);
    void TestPrint();

    // Checks that need no printer, on the window's thread: nullopt when the
    // click may go on (then the operation runs), else the notice to show.
    std::optional<Notice> CheckTestPrint() const;
    std::optional<Notice> CheckDelete(bool all) const;
    std::optional<Notice> CheckChosenFileName(const std::string& fileNameOnly) const;

    // btnDLFontClick when idle: the job that opens, announces, sends and
    // refreshes; null when the click ends before anything starts (a notice
    // may say why).
    std::shared_ptr<Job> StartDownload();
    std::shared_ptr<DownloadJob> download() const { return download_; }
    // The progress unit of one packet (packetSize / 1024, or 1 for the pieces).
    std::size_t progressUnit() const { return unit_; }

private:
    using Session = ChannelSession;
    void notice(MsgIcon icon, const std::string& key, std::string text = {});
    void readLanguage(KeyValueProtocol& kv);
    bool getSpace(KeyValueProtocol& kv);
    void listFonts(KeyValueProtocol& kv);
    void deleteOne(Session& s, const StoredEntry& entry);
    std::optional<bool> deleteKeyNumber(Session& s, const std::string& name, bool secondRead);
    JobEnding runDownload(JobContext& context, FontPath path, const std::string& fileName);
    std::string testLabel(std::string* errorKey) const;

    DownloadsContext ctx_;
    bool debugMode_;
    FontTiming timing_;
    int flavour_ = 1;
    std::string language_;
    DplControlCodes codes_{};
    std::vector<Notice> notices_;
    std::shared_ptr<DownloadJob> download_;
    std::size_t unit_ = 1;
};

}  // namespace zarvo
