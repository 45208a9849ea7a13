#pragma once
#include <QWidget>
#include <memory>

#include "printers/MainWindowLogic.h"
#include "printers/MainWindowView.h"

class QLabel;
class QPushButton;
class QTreeWidget;
class QGroupBox;

namespace zarvo {

class AppContext;

// The main window: the printer list with its maintenance buttons, the
// function panel and the bottom row. It only turns user actions into calls on
// MainWindowLogic and shows what the logic holds.
class T_frmMain_Label : public QWidget, public MainWindowView {
    Q_OBJECT
public:
    explicit T_frmMain_Label(AppContext& ctx, QWidget* parent = nullptr);
    ~T_frmMain_Label() override;

    MainWindowLogic& logic() { return logic_; }

    // MainWindowView
    void refreshPrinterList(bool setColumnWidths) override;
    void refreshSelection() override;
    void refreshTexts() override;
    void applyLanguageFont(const LanguageFont& font) override;
    void loadIcon(const std::filesystem::path& icon) override;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    void lvPrinterListClick();
    void btnDeletePrinterClick();
    void btnQuitClick();

private:
    void layoutWindow();

    AppContext& ctx_;
    MainWindowLogic logic_;
    bool shown_ = false;
    bool refreshing_ = false;

    QLabel* lblPrinterList = nullptr;
    QTreeWidget* lvPrinterList = nullptr;
    QPushButton* btnDeletePrinter = nullptr;
    QGroupBox* gpbFunction = nullptr;
    QPushButton* btnQuit = nullptr;
};

} // namespace zarvo
