#pragma once
#include <array>
#include <functional>
#include <memory>

#include "core/ui/JobDialog.h"
#include "parameters/LinnetSettings.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zarvo {

class AppContext;
struct JobEnding;

// The parameter form of the small key-number printers: density, speed,
// serial speed, buzzer, backlight and print stop position, and for the
// models that have them reprint, cutter, paper and anti-adhesive time.
// When shown it reads the printer as a job off the window's thread (the
// port is open: the parameter button keeps it so while the form runs); Set
// writes as another job and closes after the restart notice. While a job
// runs the controls are disabled; closing the window then waits for its end.
class T_frmParaSet_Linnet : public JobDialog {
    Q_OBJECT
public:
    explicit T_frmParaSet_Linnet(AppContext& ctx, QWidget* parent = nullptr);
    ~T_frmParaSet_Linnet() override;

    LinnetSettings& logic() { return *logic_; }

public slots:

protected:
    void showEvent(QShowEvent* event) override;

private:
    enum class Work { None, Read, Set };

    void buildControls();
    void InitLanguage();
    void FormShow();
    void btnSetClick();
    void txtPrintToStopExit();
    void jobEnded(const JobEnding& ending) override;
    bool runJob(Work work, std::function<void()> job);
    void showBusy();
    LinnetControls controlsShown() const;
    void showControls(const LinnetControls& controls);

    AppContext& ctx_;
    std::shared_ptr<LinnetSettings> logic_;
    std::shared_ptr<LinnetSettings::Outcome> outcome_;
    Work work_ = Work::None;
    bool shown_ = false;

    // One label and one control per setting, in LinnetFields() order; the
    // stop position's control is txtPrintToStop, the others are combos.
    std::array<QLabel*, kLinnetFieldCount> labels{};
    std::array<QComboBox*, kLinnetFieldCount> combos{};
    QLineEdit* txtPrintToStop = nullptr;
    QPushButton *btnSet = nullptr, *btnClose = nullptr;
};

}  // namespace zarvo
