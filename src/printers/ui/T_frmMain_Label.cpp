/*
 * Builds the label printer main window: a printer list with side buttons, a function panel and a
 * system options panel switched by two tab buttons, and a bottom row of buttons. MainWindowLogic
 * decides which buttons show and what they say, and it is given viewOnGuiThread_ as its view; the
 * refresh methods here draw its state. Printer exchanges run as PrinterJobs jobs. A click
 * typically runs a check as one job, opens its dialog in the queued follow-up on this thread, and
 * may close the port as a second job. While any job runs, showPrinterBusy disables the controls
 * that could start another one.
 */
#include "printers/ui/T_frmMain_Label.h"

#include <QCursor>
#include <QFrame>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QTreeWidget>

#include "connection/ui/TForm13.h"
#include "connection/ui/TfrmTrafficTrace.h"
#include "context/AppContext.h"
#include "core/ui/LanguageFontApplier.h"
#include "core/ui/WidgetHelpers.h"
#include "diagnostics/ui/TFormNet.h"
#include "diagnostics/ui/T_frmCommandTest.h"
#include "diagnostics/ui/T_frmPrinterInformation.h"
#include "diagnostics/ui/T_frmPrinterStatus.h"
#include "diagnostics/ui/TfrmServiceReport.h"
#include "downloads/ui/TfrmDLF.h"
#include "downloads/ui/TfrmDLFile.h"
#include "downloads/ui/TfrmDLFont.h"
#include "downloads/ui/TfrmDLUF.h"
#include "firmware/BatchUpdate.h"
#include "firmware/FirmwareDispatch.h"
#include "firmware/ui/MainFirmwareOpeners.h"
#include "firmware/ui/TForm11.h"
#include "parameters/ui/ParameterForms.h"
#include "parameters/ui/TfrmAdvancedSettings.h"
#include "printers/FunctionButtons.h"
#include "printers/ReportSettingsReader.h"
#include "printers/ui/SystemOptionsPanel.h"
#include "printers/ui/T_frmPrinterManage_Label.h"
#include "testprint/PrintTextDispatch.h"
#include "testprint/ui/MainPrintTextOpeners.h"
#include "testprint/ui/T_frmScanTest.h"
#include "testprint/ui/TfrmRfidSet.h"

namespace zarvo {

namespace {

constexpr int kLeft = 12;
// The panel is three 33-pixel gaps plus two function buttons wide; the list takes that width less
// the side buttons and a 10-pixel gap.
constexpr int kPanelWidth = 3 * 33 + 2 * T_frmMain_Label::kFunctionButtonWidth;
constexpr int kListTop = 28;
constexpr int kListHeight = 180;
constexpr int kSideButtonWidth = 120;
constexpr int kSideButtonHeight = 28;
constexpr int kListWidth = kPanelWidth - kSideButtonWidth - 10;
constexpr int kTabHeight = 28;
constexpr int kBottomButtonHeight = 30;
}  // namespace

T_frmMain_Label::T_frmMain_Label(AppContext& ctx, QWidget* parent)
    : QWidget(parent), ctx_(ctx), logic_(ctx, viewOnGuiThread_) {
    setObjectName("T_frmMain_Label");
    // Parented to this window, so Qt deletes it with the window; the destructor still calls stop
    // first.
    jobs_ = new PrinterJobs(this);
    connect(jobs_, &PrinterJobs::busyChanged, this, &T_frmMain_Label::showPrinterBusy);
    connect(jobs_, &PrinterJobs::failed, this,
            [this](const std::string& key, int code) { logic_.showJobFailure(key, code); });
    setWindowTitle(QStringLiteral("Zarvo标签打印机工具"));
    // The traffic ring is attached before any printer work can start and is detached in the
    // destructor once the jobs have stopped.
    ctx_.printerChannel.trace().attach(&ctx_.trafficRing);
    buildControls();
    layoutWindow();
    // The widgets are built and laid out before FormCreate, because every refresh method here uses
    // them.
    logic_.FormCreate();
    // The printer dialog lives as long as the main window and is reused.
    printerDialogLogic_ = std::make_unique<PrinterDialogLogic>(
        ctx_, logic_, [this](const std::string& kind) { return logic_.listPorts(kind); },
        [this](const std::string& port) {
            // The printer dialog's connection test also runs as a job; while another job runs, it
            // is refused and nothing happens.
            runPrinterJob("DialogConnectionTest", [this, port] { logic_.functions().DialogConnectionTest(port); });
        });
    printerDialog_ = new T_frmPrinterManage_Label(*printerDialogLogic_, this);
    RegisterParameterForms(parameterForms_, ctx_, this);
}

T_frmMain_Label::~T_frmMain_Label() {
    // A running job is cancelled and waited for before the objects it uses go.
    jobs_->stop();
    ctx_.printerChannel.trace().detach(&ctx_.trafficRing);
    logic_.FormDestroy();
}

bool T_frmMain_Label::runPrinterJob(const std::string& name, std::function<void()> work) {
    return jobs_->run(name, std::move(work));
}

void T_frmMain_Label::showPrinterBusy(bool busy) {
    // These controls are disabled while a job runs. btnQuit stays enabled, so the window can still
    // be closed, and closing it stops the job in the destructor.
    for (QWidget* w : std::initializer_list<QWidget*>{lvPrinterList, btnAddPrinter, btnModifyPrinter, btnConnectTest,
                                                      gpbFunction, sboxSysPara, btnDFU, btnFWAllUpdate, btnMore})
        w->setEnabled(!busy);
    // The delete button also needs the logic's permission, the same rule that refreshPrinterList
    // and refreshSelection apply.
    btnDeletePrinter->setEnabled(!busy && logic_.deleteEnabled());
    printerDialog_->showPrinterBusy(busy);
}

void T_frmMain_Label::buildControls() {
    lblPrinterList = named<QLabel>(this, "lblPrinterList");
    lblPrinterList->setText(QStringLiteral("打印机列表："));

    lvPrinterList = named<QTreeWidget>(this, "lvPrinterList");
    // Five columns, of which refreshPrinterList sizes only the first four; the fifth holds the
    // tool version key.
    lvPrinterList->setColumnCount(5);
    lvPrinterList->setHeaderHidden(true);
    lvPrinterList->setRootIsDecorated(false);
    lvPrinterList->setUniformRowHeights(true);
    lvPrinterList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Selected row white on navy, the others black on white.
    lvPrinterList->setStyleSheet(
        "QTreeWidget { background: white; color: black; }"
        "QTreeWidget::item:selected { background: navy; color: white; }");
    // Selection changes made by the refresh methods also fire this signal; refreshing_ makes
    // lvPrinterListClick ignore them.
    connect(lvPrinterList, &QTreeWidget::itemSelectionChanged, this, &T_frmMain_Label::lvPrinterListClick);

    // Pairs each member pointer with its object name, so the loop below fills the four side button
    // members.
    const std::pair<QPushButton**, const char*> side[] = {{&btnAddPrinter, "btnAddPrinter"},
                                                          {&btnModifyPrinter, "btnModifyPrinter"},
                                                          {&btnDeletePrinter, "btnDeletePrinter"},
                                                          {&btnConnectTest, "btnConnectTest"}};
    const char* sideCaptions[] = {"添加打印机", "修改打印机", "删除打印机", "连接测试"};
    for (int i = 0; i < 4; ++i) {
        *side[i].first = named<QPushButton>(this, side[i].second);
        (*side[i].first)->setText(QString::fromUtf8(sideCaptions[i]));
    }
    connect(btnAddPrinter, &QPushButton::clicked, this, &T_frmMain_Label::btnAddPrinterClick);
    connect(btnModifyPrinter, &QPushButton::clicked, this, &T_frmMain_Label::btnModifyPrinterClick);
    connect(btnDeletePrinter, &QPushButton::clicked, this, &T_frmMain_Label::btnDeletePrinterClick);
    connect(btnConnectTest, &QPushButton::clicked, this,
            [this] { runPrinterJob("ConnectionTest", [this] { logic_.functions().ConnectionTest(); }); });

    scrollboxA = named<QFrame>(this, "scrollboxA");
    sbtnFunction = named<QToolButton>(scrollboxA, "sbtnFunction");
    sbtnSysPara = named<QToolButton>(scrollboxA, "sbtnSysPara");
    for (QToolButton* b : {sbtnFunction, sbtnSysPara}) {
        // Checkable and auto-exclusive, the two buttons act as tabs: checking one unchecks the
        // other.
        b->setCheckable(true);
        b->setAutoExclusive(true);
    }
    sbtnFunction->setText(QStringLiteral("x功能"));
    sbtnSysPara->setText(QStringLiteral("x系统选项"));
    sbtnFunction->setChecked(true);
    connect(sbtnFunction, &QToolButton::clicked, this, &T_frmMain_Label::sbtnFunctionClick);
    connect(sbtnSysPara, &QToolButton::clicked, this, &T_frmMain_Label::sbtnSysParaClick);

    gpbFunction = named<QGroupBox>(this, "gpbFunction");
    for (const FunctionButton& function : FunctionButtons()) {
        // Bottom-kind functions get no button in the panel.
        if (function.kind == FunctionKind::Bottom) continue;
        auto* b = named<QPushButton>(gpbFunction, function.name);
        b->setText(QString::fromUtf8(function.designedCaption));
        b->resize(kFunctionButtonWidth, kFunctionButtonHeight);
        // Hidden until refreshFunctions shows the ones that the gating lists.
        b->hide();
        functionButtons_[function.name] = b;
        // Command buttons share one handler, a job that runs the command of that name; every other
        // kind is wired below by its name.
        if (function.kind == FunctionKind::Command) {
            std::string name = function.name;
            connect(b, &QPushButton::clicked, this,
                    [this, name] { runPrinterJob(name, [this, name] { logic_.functions().RunCommandButton(name); }); });
        }
    }
    // Each name used here must be a non-Bottom entry of FunctionButtons, or functionButton returns
    // nullptr for it.
    connect(functionButton("btnCommandTest"), &QPushButton::clicked, this, &T_frmMain_Label::btnCommandTestClick);
    connect(functionButton("btnPrinterInformation"), &QPushButton::clicked, this,
            &T_frmMain_Label::btnPrinterInformationClick);
    connect(functionButton("Button4"), &QPushButton::clicked, this, &T_frmMain_Label::Button4Click);
    connect(functionButton("Button2"), &QPushButton::clicked, this, &T_frmMain_Label::Button2Click);
    connect(functionButton("Button1"), &QPushButton::clicked, this, &T_frmMain_Label::Button1Click);
    connect(functionButton("Button3"), &QPushButton::clicked, this, &T_frmMain_Label::Button3Click);
    connect(functionButton("btnAdvancedSettings"), &QPushButton::clicked, this,
            &T_frmMain_Label::btnAdvancedSettingsClick);
    connect(functionButton("btnParameterSetting"), &QPushButton::clicked, this,
            &T_frmMain_Label::btnParameterSettingClick);
    connect(functionButton("btnIPMessage"), &QPushButton::clicked, this, &T_frmMain_Label::btnIPMessageClick);
    connect(functionButton("btnPrintText"), &QPushButton::clicked, this, &T_frmMain_Label::btnPrintTextClick);
    connect(functionButton("btnRfidSet"), &QPushButton::clicked, this, &T_frmMain_Label::btnRfidSetClick);
    connect(functionButton("btnScanTest"), &QPushButton::clicked, this, &T_frmMain_Label::btnScanTestClick);
    sboxSysPara = new SystemOptionsPanel(logic_, this);
    connect(sboxSysPara, &SystemOptionsPanel::readProtocolTypeRequested, this,
            [this] { runPrinterJob("ReadProtocolType", [this] { logic_.functions().ReadProtocolType(); }); });
    sboxSysPara->hide();

    btnDFU = named<QPushButton>(this, "btnDFU");
    // The bottom buttons take their designed captions from the same function table.
    btnDFU->setText(QString::fromUtf8(FindFunctionButton("btnDFU")->designedCaption));
    connect(btnDFU, &QPushButton::clicked, this, &T_frmMain_Label::btnDFUClick);
    connect(functionButton("btnWifiFirewateDownload"), &QPushButton::clicked, this,
            &T_frmMain_Label::btnWifiFirewateDownloadClick);
    btnFWAllUpdate = named<QPushButton>(this, "btnFWAllUpdate");
    btnFWAllUpdate->setText(QString::fromUtf8(FindFunctionButton("btnFWAllUpdate")->designedCaption));
    connect(btnFWAllUpdate, &QPushButton::clicked, this, &T_frmMain_Label::btnFWAllUpdateClick);
    btnQuit = named<QPushButton>(this, "btnQuit");
    btnQuit->setText(QStringLiteral("退出"));
    connect(btnQuit, &QPushButton::clicked, this, &T_frmMain_Label::btnQuitClick);
    btnMore = named<QPushButton>(this, "btnMore");
    btnMore->setText("+");
    connect(btnMore, &QPushButton::clicked, this, &T_frmMain_Label::btnMoreClick);
    PMenuMore = new QMenu(this);
    PMenuMore->setObjectName("PMenuMore");
    QMenu* test = PMenuMore->addMenu("Test");
    test->setObjectName("mitemTest");
    QAction* basName = test->addAction("GetPrtBasName");
    basName->setObjectName("mitemGetPrtBasName");
    connect(basName, &QAction::triggered, this, &T_frmMain_Label::mitemGetPrtBasNameClick);
    // The traffic trace of this run: the connection keeps the latest
    // exchanges while the main window lives.
    QAction* trace = PMenuMore->addAction(QStringLiteral("Traffic trace"));
    trace->setObjectName("mitemTrafficTrace");
    connect(trace, &QAction::triggered, this, [this] {
        // The trace window is modal and lives on the stack only until exec returns; the same holds
        // for every dialog opened from this window.
        TfrmTrafficTrace window(ctx_, ctx_.trafficRing, this);
        window.exec();
    });
    // The service report of the selected printer, read when it opens.
    QAction* report = PMenuMore->addAction(QStringLiteral("Service report"));
    report->setObjectName("mitemServiceReport");
    connect(report, &QAction::triggered, this, [this] {
        TfrmServiceReport window(ctx_, this, [this] { return ReadReportSettings(ctx_, logic_.functions()); });
        window.exec();
    });
}

QPushButton* T_frmMain_Label::functionButton(const std::string& name) const {
    // Unknown names give nullptr.
    auto it = functionButtons_.find(name);
    return it == functionButtons_.end() ? nullptr : it->second;
}

void T_frmMain_Label::layoutWindow() {
    lblPrinterList->move(kLeft, 8);
    lvPrinterList->setGeometry(kLeft, kListTop, kListWidth, kListHeight);
    int y = kListTop;
    for (QPushButton* b : {btnAddPrinter, btnModifyPrinter, btnDeletePrinter, btnConnectTest}) {
        // The side buttons are stacked 36 pixels apart: y 28, 64, 100 and 136.
        b->setGeometry(kLeft + kListWidth + 10, y, kSideButtonWidth, kSideButtonHeight);
        y += kSideButtonHeight + 8;
    }
    // The tab bar 6 pixels below the list, the function panel 6 below that.
    const int tabTop = kListTop + kListHeight + 6;
    scrollboxA->setGeometry(kLeft, tabTop, kPanelWidth, kTabHeight);
    sbtnFunction->setGeometry(0, 0, 110, kTabHeight);
    sbtnSysPara->setGeometry(114, 0, 110, kTabHeight);
    const int panelTop = tabTop + kTabHeight + 6;
    // The panel height follows the number of rows that the visible function buttons need.
    const int rows = FunctionRows(static_cast<int>(logic_.gating().visibleButtons.size()));
    const int rowPitch = kFunctionButtonHeight + 19;
    // The system options panel takes the same geometry, so the two tabs swap in the same place.
    gpbFunction->setGeometry(kLeft, panelTop, kPanelWidth, rows * rowPitch + 30);
    sboxSysPara->setGeometry(gpbFunction->geometry());

    // The bottom row 10 pixels below the function panel.
    const int bottom = gpbFunction->geometry().bottom() + 1 + 10;
    btnDFU->setGeometry(kLeft, bottom, 120, kBottomButtonHeight);
    // Placed 15 pixels right of btnDFU: 12 + 120 + 15 = 147.
    btnFWAllUpdate->setGeometry(btnDFU->geometry().right() + 1 + 15, bottom, 120, kBottomButtonHeight);
    btnQuit->setGeometry(kLeft + kPanelWidth - 100, bottom, 100, kBottomButtonHeight);
    // btnMore is 30 wide and sits 6 pixels left of btnQuit.
    btnMore->setGeometry(btnQuit->x() - 36, bottom, 30, kBottomButtonHeight);

    // The window is as wide as the panel with equal margins; its height
    // follows the rows of function buttons (the designed height less the
    // 30-pixel caption bar, which the window system adds).
    const int height = panelTop + rows * rowPitch + kBottomButtonHeight + 80 - 30;
    // In debug mode the window can be resized above its minimum. The maximum is reset because
    // layoutWindow runs again after each refreshFunctions, and an earlier fixed size would
    // otherwise cap it.
    if (logic_.debugMode()) {
        setMinimumSize(2 * kLeft + kPanelWidth, height);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
        resize(2 * kLeft + kPanelWidth, height);
    } else {
        setFixedSize(2 * kLeft + kPanelWidth, height);
    }
}

void T_frmMain_Label::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // FormShow runs on the first show only.
    if (shown_) return;
    shown_ = true;
    logic_.FormShow();
}

void T_frmMain_Label::refreshPrinterList(bool setColumnWidths) {
    // Clearing and refilling the list changes its selection; refreshing_ keeps lvPrinterListClick
    // from reporting that to the logic.
    refreshing_ = true;
    lvPrinterList->clear();
    for (const PrinterEntry& e : logic_.entries()) {
        auto* item = new QTreeWidgetItem(lvPrinterList);
        item->setText(0, q(e.name));
        item->setText(1, q(e.portType));
        item->setText(2, q(e.portParameter));
        item->setText(3, q(e.notes));
        item->setText(4, q(e.toolVersionKey));
    }
    if (setColumnWidths) {
        // Column widths are set only when the caller asks, so a plain refresh keeps widths that
        // the user changed.
        lvPrinterList->setColumnWidth(0, logic_.firstColumnWidth());
        lvPrinterList->setColumnWidth(1, 40);
        lvPrinterList->setColumnWidth(2, 140);
        lvPrinterList->setColumnWidth(3, 140);
    }
    refreshing_ = false;
    btnDeletePrinter->setEnabled(!jobs_->busy() && logic_.deleteEnabled());
}

void T_frmMain_Label::refreshSelection() {
    refreshing_ = true;
    auto index = logic_.selectedIndex();
    // A missing or out-of-range index clears the selection instead.
    if (index && static_cast<int>(*index) < lvPrinterList->topLevelItemCount()) {
        QTreeWidgetItem* item = lvPrinterList->topLevelItem(static_cast<int>(*index));
        lvPrinterList->setCurrentItem(item);
        lvPrinterList->scrollToItem(item);
    } else {
        lvPrinterList->clearSelection();
    }
    refreshing_ = false;
    btnDeletePrinter->setEnabled(!jobs_->busy() && logic_.deleteEnabled());
}

void T_frmMain_Label::refreshFunctions() {
    const GatingResult& g = logic_.gating();
    // Every button is hidden first, then the visible ones are shown in gating order, so the n-th
    // visible button gets grid slot n; at() throws for a name that has no button.
    for (auto& [name, button] : functionButtons_) button->hide();
    int n = 0;
    for (const std::string& name : g.visibleButtons) {
        QPushButton* b = functionButtons_.at(name);
        GridPosition p = SetBtnPosiFor(n++, b->width(), b->height());
        b->move(p.left, p.top);
        b->show();
    }
    sbtnSysPara->setVisible(g.sysParaVisible);
    // If the system options tab is hidden while it is checked, the function tab is shown instead.
    if (!g.sysParaVisible && sbtnSysPara->isChecked()) sbtnFunctionClick();
    btnFWAllUpdate->setVisible(g.fwAllUpdateVisible);
    btnDFU->setVisible(g.dfuVisible);
    btnMore->setVisible(g.moreVisible);
    // Laid out again because the number of visible buttons sets the panel and window height.
    layoutWindow();
    sboxSysPara->refreshValues();
}

void T_frmMain_Label::refreshTexts() {
    // Qt's own dialog texts follow the language the logic reports.
    qtTranslations_.setLocale(LocaleNameForLanguageId(logic_.languageId()));
    setWindowTitle(q(logic_.caption()));
    lblPrinterList->setText(q(logic_.text("FormMain_Label_lblPrinterList")));
    lblPrinterList->adjustSize();
    btnAddPrinter->setText(q(logic_.text("FormMain_Label_btnAddPrinter")));
    btnModifyPrinter->setText(q(logic_.text("FormMain_Label_btnModifyPrinter")));
    btnDeletePrinter->setText(q(logic_.text("FormMain_Label_btnDeletePrinter")));
    btnConnectTest->setText(q(logic_.text("FormMain_Label_btnConnectTest")));
    btnQuit->setText(q(logic_.text("FormMain_Label_btnQuit")));
    sbtnFunction->setText(q(logic_.text("FormMain_Label_sbtnFunction")));
    sbtnSysPara->setText(q(logic_.text("FormMain_Label_sbtnSysPara")));
    gpbFunction->setTitle(QString());
    for (auto& [name, button] : functionButtons_)
        if (auto caption = logic_.functionCaption(name)) button->setText(q(*caption));
    if (auto c = logic_.functionCaption("btnDFU")) btnDFU->setText(q(*c));
    if (auto c = logic_.functionCaption("btnFWAllUpdate")) btnFWAllUpdate->setText(q(*c));
    sboxSysPara->refreshTexts();
    if (auto* trace = PMenuMore->findChild<QAction*>("mitemTrafficTrace"))
        trace->setText(q(logic_.text("FormTrafficTrace_mitemTrafficTrace")));
    if (auto* report = PMenuMore->findChild<QAction*>("mitemServiceReport"))
        report->setText(q(logic_.text("FormServiceReport_mitemServiceReport")));
}

void T_frmMain_Label::applyLanguageFont(const LanguageFont& font) { ApplyLanguageFont(this, font); }

void T_frmMain_Label::loadIcon(const std::filesystem::path& icon) {
    QIcon i(QString::fromStdString(icon.string()));
    // An icon that fails to load leaves the current icon in place.
    if (!i.isNull()) setWindowIcon(i);
}

void T_frmMain_Label::lvPrinterListClick() {
    if (refreshing_) return;
    auto selected = lvPrinterList->selectedItems();
    // −1 tells the logic that nothing is selected.
    logic_.selectPrinter(selected.isEmpty() ? -1 : lvPrinterList->indexOfTopLevelItem(selected.first()));
}

void T_frmMain_Label::btnAddPrinterClick() { printerDialog_->runAdd(); }

void T_frmMain_Label::btnModifyPrinterClick() {
    // Modify opens only when the logic has a remembered entry.
    if (auto entry = logic_.rememberedEntry()) printerDialog_->runModify(*entry);
}

void T_frmMain_Label::btnDeletePrinterClick() { logic_.deleteSelectedPrinter(); }

void T_frmMain_Label::sbtnFunctionClick() {
    sbtnFunction->setChecked(true);
    sboxSysPara->hide();
    gpbFunction->show();
}

void T_frmMain_Label::sbtnSysParaClick() {
    sbtnSysPara->setChecked(true);
    gpbFunction->hide();
    sboxSysPara->show();
    // Raised above the function group box, which shares its geometry.
    sboxSysPara->raise();
}

// The menu pops up 10 pixels below the cursor.
void T_frmMain_Label::btnMoreClick() { PMenuMore->popup(QCursor::pos() + QPoint(0, 10)); }

void T_frmMain_Label::mitemGetPrtBasNameClick() { logic_.showResolvedNames(); }

void T_frmMain_Label::btnQuitClick() { close(); }

void T_frmMain_Label::btnPrinterInformationClick() {
    // No printer check: the window reads what it shows itself.
    T_frmPrinterInformation window(ctx_, this);
    window.exec();
}

// The window opens once the job has ended (the ending makes *opens visible here).
void T_frmMain_Label::Button4Click() {
    // The flag is shared by the job and the follow-up; the worker writes it and this thread reads
    // it only after the job has finished, which is the only case in which the follow-up runs.
    auto opens = std::make_shared<bool>(false);
    jobs_->run(
        "Button4", [this, opens] { *opens = logic_.functions().PrinterStatusButton(); },
        [this, opens] {
            if (!*opens) return;
            T_frmPrinterStatus window(ctx_, this);
            window.exec();
        });
}

// The port, flavour and language as a job; then the file window of the model.
void T_frmMain_Label::Button2Click() {
    // Empty means no window opens; true opens TfrmDLFile_Kestrel and false opens TfrmDLFile.
    auto kestrel = std::make_shared<std::optional<bool>>();
    jobs_->run(
        "Button2", [this, kestrel] { *kestrel = logic_.functions().FileManagementButton(); },
        [this, kestrel] {
            if (!kestrel->has_value()) return;
            if (**kestrel) {
                TfrmDLFile_Kestrel window(ctx_, this);
                window.exec();
            } else {
                TfrmDLFile window(ctx_, this);
                window.exec();
            }
        });
}

// The port, flavour and language as a job; then the font window.
void T_frmMain_Label::Button3Click() {
    auto opens = std::make_shared<bool>(false);
    jobs_->run(
        "Button3", [this, opens] { *opens = logic_.functions().ReadFlavourAndLanguageOnce(); },
        [this, opens] {
            if (!*opens) return;
            TfrmDLF window(ctx_, this);
            window.exec();
        });
}

// The same; then the font library window or the user font window of the model.
void T_frmMain_Label::Button1Click() {
    auto opens = std::make_shared<bool>(false);
    jobs_->run(
        "Button1", [this, opens] { *opens = logic_.functions().ReadFlavourAndLanguageOnce(); },
        [this, opens] {
            if (!*opens) return;
            // Which font window opens is asked of the logic on this thread, after the job has
            // ended.
            if (logic_.functions().OpensFontLibraryWindow()) {
                TfrmDLFont window(ctx_, this);
                window.exec();
            } else {
                TfrmDLUF window(ctx_, this);
                window.exec();
            }
        });
}

// The dispatch as a job (the method dialog shown meanwhile on this thread),
// then the window it chose.
void T_frmMain_Label::btnDFUClick() {
    // Kept alive by both lambdas until the follow-up has run; the dispatch runs in the job, and
    // openRequested runs on this thread afterwards.
    auto openers = std::make_shared<MainFirmwareOpeners>(ctx_, this);
    jobs_->run(
        "btnDFU",
        [this, openers] { FirmwareDispatch(ctx_, logic_.functions(), *openers, openers->launcher()).btnDFUClick(); },
        [openers] { openers->openRequested(); });
}

void T_frmMain_Label::btnWifiFirewateDownloadClick() {
    // Same pattern as btnDFUClick, for the Wi-Fi firmware download.
    auto openers = std::make_shared<MainFirmwareOpeners>(ctx_, this);
    jobs_->run(
        "btnWifiFirewateDownload",
        [this, openers] {
            FirmwareDispatch(ctx_, logic_.functions(), *openers, openers->launcher()).btnWifiFirewateDownloadClick();
        },
        [openers] { openers->openRequested(); });
}

// The flavour read as a job; the batch window once it has ended.
void T_frmMain_Label::btnFWAllUpdateClick() {
    auto opens = std::make_shared<bool>(false);
    jobs_->run(
        "btnFWAllUpdate", [this, opens] { *opens = BatchUpdateOpens(ctx_, logic_.functions()); },
        [this, opens] {
            if (!*opens) return;
            TForm11 window(ctx_, this);
            window.exec();
        });
}

// The printer check as a job, the window, then the handle created again as
// a second job: the window runs its own printer jobs in between.
void T_frmMain_Label::btnCommandTestClick() {
    auto checked = std::make_shared<bool>(false);
    jobs_->run(
        "btnCommandTest", [this, checked] { *checked = logic_.functions().PrinterCheck(); },
        [this, checked] {
            if (!*checked) return;
            {
                T_frmCommandTest window(ctx_, this);
                window.exec();
            }
            // The handle is created again after the window has closed, as a job of its own.
            runPrinterJob("btnCommandTestClosed", [this] { logic_.functions().CommandTestClosed(); });
        });
}

void T_frmMain_Label::btnAdvancedSettingsClick() {
    auto checked = std::make_shared<bool>(false);
    jobs_->run(
        "btnAdvancedSettings", [this, checked] { *checked = logic_.functions().PrinterCheck(); },
        [this, checked] {
            if (!*checked) return;
            // The window's button callback runs its port step as a job through
            // advancedSettingsButtonClick.
            TfrmAdvancedSettings window(
                ctx_, [this](QWidget* owner) { advancedSettingsButtonClick(owner); }, this);
            window.exec();
        });
}

// The network settings window opens once the port step has ended, unless
// the advanced settings window was closed meanwhile.
void T_frmMain_Label::advancedSettingsButtonClick(QWidget* window) {
    auto opens = std::make_shared<bool>(false);
    jobs_->run(
        "btnFactoryParaSet", [this, opens] { *opens = logic_.functions().AdvancedSettingsButtonClick(); },
        [this, opens, owner = QPointer<QWidget>(window)] {
            // The network window opens only if the step succeeded and its owner still exists and
            // is shown.
            if (!*opens || !owner || !owner->isVisible()) return;
            TFormNet network(ctx_, owner);
            network.exec();
        });
}

// The printer step as a job, the chosen form once it has ended, then the
// port closed as a second job. (Refused only while another job runs, and
// every job leaves the port closed.)
void T_frmMain_Label::btnParameterSettingClick() {
    // An empty choice means that no form opens and the port is not closed here.
    auto choice = std::make_shared<std::optional<ParameterFormChoice>>();
    jobs_->run(
        "btnParameterSetting", [this, choice] { *choice = logic_.functions().ParameterSettingStep(); },
        [this, choice] {
            if (!*choice) return;
            // The form is shown on this thread, and the port is closed as a separate job only
            // after it returns.
            logic_.functions().ShowParameterForm(**choice, parameterForms_);
            runPrinterJob("btnParameterSettingClosed", [this] { logic_.functions().ClosePort(); });
        });
}

void T_frmMain_Label::btnIPMessageClick() {
    // The address is picked on this thread with no job; a cancelled pick returns nothing and
    // changes nothing.
    if (auto address = TForm13::pick(ctx_, this)) logic_.readdressPrinter(*address);
}

// The dispatch as a job, the window it chose, then the port (left open for
// the window) closed as a second job.
void T_frmMain_Label::btnPrintTextClick() {
    auto openers = std::make_shared<MainPrintTextOpeners>(ctx_, this);
    jobs_->run(
        "btnPrintText", [this, openers] { PrintTextDispatch(ctx_, logic_.functions(), *openers).btnPrintTextClick(); },
        [this, openers] {
            // The port-closing job starts after openRequested returns, whether or not a window was
            // opened.
            openers->openRequested();
            runPrinterJob("btnPrintTextClosed", [this] { logic_.functions().ClosePort(); });
        });
}

// The printer check as a job, then the RFID window, whose buttons open
// and close the port themselves.
void T_frmMain_Label::btnRfidSetClick() {
    auto checked = std::make_shared<bool>(false);
    jobs_->run(
        "btnRfidSet", [this, checked] { *checked = logic_.functions().PrinterCheck(); },
        [this, checked] {
            // The RFID window opens only when the printer check passed.
            if (!*checked) return;
            TfrmRfidSet window(ctx_, this);
            window.exec();
        });
}

// The printer check and the port opened as a job (a port that does not
// open ends the click), the scan test window, then the port closed.
void T_frmMain_Label::btnScanTestClick() {
    auto opened = std::make_shared<bool>(false);
    jobs_->run(
        "btnScanTest", [this, opened] { *opened = logic_.functions().PrinterCheck() && logic_.functions().OpenPort(); },
        [this, opened] {
            if (!*opened) return;
            {
                // Scoped, so the window is gone before the port-closing job starts.
                T_frmScanTest window(ctx_, this);
                window.exec();
            }
            runPrinterJob("btnScanTestClosed", [this] { logic_.functions().ClosePort(); });
        });
}

}  // namespace zarvo
