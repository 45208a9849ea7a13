#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/ui/JobDialog.h"
#include "parameters/BlockForm.h"
#include "parameters/ValueCaptionList.h"

class QButtonGroup;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QTimer;

namespace zarvo {

class AppContext;
struct JobEnding;

// How a block form differs from the common one.
struct BlockFormOptions {
    // The items of Merlin's protocol type combo.
    ValueCaptionList protocolTypes;
    // The model the print speed list is built for (empty: PrtBasName).
    std::string speedModel;
    // The form places its controls itself: they are created without layouts,
    // the text fields of the Bluetooth group in a box gpbBluetooth, every
    // other control (with its label lbl_<component>) and the buttons on the
    // window, where the form moves them.
    bool placedByForm = false;
};

// The window of a block form: its controls are built from the form's block
// layout (a group box per parameter group), the block is read as a job when
// the window is shown and written as a job on btnSet. While a job runs the
// controls are disabled and closing waits for its end; its message boxes are
// raised on the window's thread when it has ended.
class BlockFormWindow : public JobDialog {
    Q_OBJECT
public:
    // A job still running is cancelled and waited for.
    ~BlockFormWindow() override;

    const BlockFormState& state() const { return state_; }

    // The published handlers, thin over the block form logic.
    void FormShow();
    void InitLanguage();
    void SplitSetting();
    // The controls' values (edits corrected by CheckValue first).
    std::vector<ControlValue> ReplacePrintSetting();
    void btnSetClick();
    void btnCloseClick();
    void Timer1Timer();
    bool CheckImportNumber(QLineEdit* edit, int key) const;
    void CheckValue(QLineEdit* edit);
    void cmbDHCPChange();

public slots:

protected:
    // The form's layout `form` (T_frmParaSet_<form>) with the fields present for `flags`.
    // `protocolTypes`: the items of Merlin's protocol type combo.
    BlockFormWindow(AppContext& ctx, const char* form, BlockFormFlags flags, QWidget* parent,
                    ValueCaptionList protocolTypes = {});
    BlockFormWindow(AppContext& ctx, const char* form, BlockFormFlags flags, QWidget* parent, BlockFormOptions options);

    // Called whenever the controls' enabling has been set again (a job began
    // or ended, the block was shown): forms with enabling rules of their own
    // apply them here.
    virtual void enablingChanged() {}
    // The block was read and no job runs: the controls may be changed.
    bool editable() const { return !busy() && readOk_; }

    // Forms that determine the printer's command language again before the
    // read give the way to do it (it runs in the read's job).
    void setLanguageDetection(std::function<int()> detect) { detectLanguage_ = std::move(detect); }
    // The selected printer's base model is in the catalogue list `key` of [ParameterSet].
    static bool InCatalogueList(AppContext& ctx, const char* key);

    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

    AppContext& ctx_;

private:
    enum class Work { None, Read, Write };
    struct Control {
        const BlockField* field = nullptr;
        QWidget* widget = nullptr;  // combo, edit or the radio group's box
        QComboBox* combo = nullptr;
        QLineEdit* edit = nullptr;
        QButtonGroup* radio = nullptr;
        QWidget* label = nullptr;
    };

    void buildControls(bool placedByForm);
    void applyOnlyChinese();
    std::string text(const std::string& key, const std::string& fallback) const;
    std::string familyKey(const std::string& name) const;
    BlockExchange exchange();
    bool runJob(Work work, std::function<void()> job);
    void showBusy();
    void jobEnded(const JobEnding& ending) override;
    const Control* controlOf(const QObject* widget) const;

    const BlockFormLayout& layout_;
    BlockFormState state_;
    std::vector<Control> controls_;
    std::vector<QGroupBox*> groups_;
    std::shared_ptr<BlockReadOutcome> read_;
    std::shared_ptr<BlockWriteOutcome> written_;
    std::function<int()> detectLanguage_;
    Work work_ = Work::None;
    bool readOk_ = false;
    bool shown_ = false;

    QPushButton *btnSet = nullptr, *btnClose = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    // The snapshot buttons; forms that place their controls themselves place these too.
    QPushButton *btnRestoreSnapshot = nullptr, *btnCompareSnapshots = nullptr;
};

}  // namespace zarvo
