#pragma once
#include <QString>
#include <functional>
#include <memory>
#include <vector>

#include "core/ui/JobDialog.h"
#include "parameters/SettingsSnapshot.h"

class QLabel;
class QPushButton;
class QTreeWidget;

namespace zarvo {

class AppContext;

// The selected printer's settings snapshots, from a parameter form: the list
// (newest first), restoring one (asked first, written as a job through the
// form's own Set) or comparing two (the settings that differ). Everything
// but showing lives in SettingsSnapshot.
class T_frmSnapshots : public JobDialog {
    Q_OBJECT
public:
    enum class Mode { Restore, Compare };
    T_frmSnapshots(AppContext& ctx, ParameterForm form, Mode mode, QWidget* parent = nullptr);
    ~T_frmSnapshots() override;

    const std::vector<SnapshotListEntry>& entries() const { return entries_; }
    void btnRestoreClick();
    void btnCompareClick();

private:
    void InitLanguage();
    void fillList();
    // The selected rows' snapshots, loaded and checked; empty after an error box.
    std::vector<SettingsSnapshot> loadSelected();
    void jobEnded(const JobEnding& ending) override;
    QString text(const char* key) const;

    AppContext& ctx_;
    ParameterForm form_;
    Mode mode_;
    std::vector<SnapshotListEntry> entries_;
    std::shared_ptr<SnapshotRestored> restored_;
    QLabel *lblList = nullptr, *lblChanges = nullptr;
    QTreeWidget *lstSnapshots = nullptr, *lstChanges = nullptr;
    QPushButton *btnRestore = nullptr, *btnCompare = nullptr, *btnClose = nullptr;
};

// The two buttons of a parameter form that open the dialog above
// (btnRestoreSnapshot, btnCompareSnapshots), children of `form` for it to
// place. `restored` runs after a snapshot was written (the printer restarts).
struct SnapshotButtons {
    QPushButton* restore = nullptr;
    QPushButton* compare = nullptr;
};
SnapshotButtons MakeSnapshotButtons(QWidget* form, AppContext& ctx, ParameterForm which,
                                    std::function<void()> restored);

}  // namespace zarvo
