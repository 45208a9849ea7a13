#include "printers/ui/T_frmMain_Label.h"

#include <QGroupBox>
#include <QHeaderView>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTreeWidget>

#include "core/AppContext.h"
#include "core/ui/LanguageFontApplier.h"

namespace zarvo {

namespace {
QString q(const std::string& s) { return QString::fromStdString(s); }

template <typename W>
W* named(QWidget* parent, const char* name) {
    auto* w = new W(parent);
    w->setObjectName(name);
    return w;
}

constexpr int kMargin = 12;
constexpr int kListWidth = 470;
constexpr int kListHeight = 200;
constexpr int kButtonWidth = 120;
constexpr int kButtonHeight = 30;
}  // namespace

T_frmMain_Label::T_frmMain_Label(AppContext& ctx, QWidget* parent)
    : QWidget(parent), ctx_(ctx), logic_(ctx, *this) {
    setObjectName("T_frmMain_Label");
    setWindowTitle(QStringLiteral("Zarvo标签打印机工具"));

    lblPrinterList = named<QLabel>(this, "lblPrinterList");
    lblPrinterList->setText(QStringLiteral("打印机列表："));

    lvPrinterList = named<QTreeWidget>(this, "lvPrinterList");
    lvPrinterList->setColumnCount(5);
    lvPrinterList->setHeaderHidden(true);
    lvPrinterList->setRootIsDecorated(false);
    lvPrinterList->setUniformRowHeights(true);
    lvPrinterList->setSelectionMode(QAbstractItemView::SingleSelection);
    // Selected row white on navy, the others black on white.
    lvPrinterList->setStyleSheet(
        "QTreeWidget { background: white; color: black; }"
        "QTreeWidget::item:selected { background: navy; color: white; }");
    connect(lvPrinterList, &QTreeWidget::itemSelectionChanged, this, &T_frmMain_Label::lvPrinterListClick);

    btnDeletePrinter = named<QPushButton>(this, "btnDeletePrinter");
    btnDeletePrinter->setText(QStringLiteral("删除打印机"));
    connect(btnDeletePrinter, &QPushButton::clicked, this, &T_frmMain_Label::btnDeletePrinterClick);

    gpbFunction = named<QGroupBox>(this, "gpbFunction");

    btnQuit = named<QPushButton>(this, "btnQuit");
    btnQuit->setText(QStringLiteral("退出"));
    connect(btnQuit, &QPushButton::clicked, this, &T_frmMain_Label::btnQuitClick);

    layoutWindow();
    logic_.FormCreate();
}

T_frmMain_Label::~T_frmMain_Label() { logic_.FormDestroy(); }

void T_frmMain_Label::layoutWindow() {
    lblPrinterList->move(kMargin, 8);
    lvPrinterList->setGeometry(kMargin, 28, kListWidth, kListHeight);
    const int right = kMargin + kListWidth + 10;
    btnDeletePrinter->setGeometry(right, 28, kButtonWidth, kButtonHeight);
    const int panelTop = 28 + kListHeight + 6;
    gpbFunction->setGeometry(kMargin, panelTop, kListWidth + 10 + kButtonWidth, 30);
    const int bottom = gpbFunction->geometry().bottom() + 10;
    btnQuit->setGeometry(gpbFunction->geometry().right() - kButtonWidth, bottom, kButtonWidth, kButtonHeight);
    setFixedSize(gpbFunction->geometry().right() + kMargin, bottom + kButtonHeight + kMargin);
}

void T_frmMain_Label::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_) return;
    shown_ = true;
    logic_.FormShow();
}

void T_frmMain_Label::refreshPrinterList(bool setColumnWidths) {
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
        lvPrinterList->setColumnWidth(0, logic_.firstColumnWidth());
        lvPrinterList->setColumnWidth(1, 40);
        lvPrinterList->setColumnWidth(2, 140);
        lvPrinterList->setColumnWidth(3, 140);
    }
    refreshing_ = false;
    btnDeletePrinter->setEnabled(logic_.deleteEnabled());
}

void T_frmMain_Label::refreshSelection() {
    refreshing_ = true;
    auto index = logic_.selectedIndex();
    if (index && static_cast<int>(*index) < lvPrinterList->topLevelItemCount()) {
        QTreeWidgetItem* item = lvPrinterList->topLevelItem(static_cast<int>(*index));
        lvPrinterList->setCurrentItem(item);
        lvPrinterList->scrollToItem(item);
    } else {
        lvPrinterList->clearSelection();
    }
    refreshing_ = false;
    btnDeletePrinter->setEnabled(logic_.deleteEnabled());
}

void T_frmMain_Label::refreshTexts() {
    setWindowTitle(q(logic_.caption()));
    lblPrinterList->setText(q(ctx_.Text("FormMain_Label_lblPrinterList")));
    lblPrinterList->adjustSize();
    btnDeletePrinter->setText(q(ctx_.Text("FormMain_Label_btnDeletePrinter")));
    btnQuit->setText(q(ctx_.Text("FormMain_Label_btnQuit")));
    gpbFunction->setTitle(QString());
}

void T_frmMain_Label::applyLanguageFont(const LanguageFont& font) { ApplyLanguageFont(this, font); }

void T_frmMain_Label::loadIcon(const std::filesystem::path& icon) {
    QIcon i(QString::fromStdString(icon.string()));
    if (!i.isNull()) setWindowIcon(i);
}

void T_frmMain_Label::lvPrinterListClick() {
    if (refreshing_) return;
    auto selected = lvPrinterList->selectedItems();
    logic_.selectPrinter(selected.isEmpty() ? -1 : lvPrinterList->indexOfTopLevelItem(selected.first()));
}

void T_frmMain_Label::btnDeletePrinterClick() { logic_.deleteSelectedPrinter(); }

void T_frmMain_Label::btnQuitClick() { close(); }

} // namespace zarvo
