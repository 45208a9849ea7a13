/*
 * Builds the Ibis parameter form on BlockFormWindow: the model comes from the printer names and
 * two catalogue lists, and the named controls found among the window's children are moved onto
 * pnlA as rows of rows_. buildRows stores each row's widgets in rowWidgets_ at the same index as
 * the row in rows_, and LayoutRows depends on that index to give each row its measured height
 * before rows_.Layout stacks them. LayoutRows runs in the constructor and again on each show;
 * outside debug mode it sizes panel, page control and window from the bottom that rows_.Layout
 * returns. cmbDetectMode changes re-run enablingChanged for the two reprint groups.
 */
#include "parameters/ui/T_frmParaSet_Ibis.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>
#include <algorithm>

#include "catalogue/CatalogueKeys.h"
#include "context/AppContext.h"
#include "core/ui/WidgetHelpers.h"
#include "parameters/ui/QtRowControl.h"

namespace zarvo {

namespace {

// Design positions inside pnlA (the rows move vertically only).
constexpr int kPanelX = 8, kPanelY = 8, kPanelW = 460;
// Three columns inside the 460-wide panel: labels span 8..178, controls 184..384 and unit labels
// 392..452.
constexpr int kLabelX = 8, kLabelW = 170, kControlX = 184, kControlW = 200, kUnitX = 392, kUnitW = 60;
// Group boxes fill the panel less an 8-pixel margin on each side: 460 - 16 = 444 wide.
constexpr int kGroupX = 8, kGroupW = kPanelW - 2 * kGroupX;
// kDesignRow is the fixed step between design tops in buildRows; LayoutRows replaces it with
// measured heights outside debug mode. kToolHeight stands in for pnlTool's own size hint.
constexpr int kRowsTop = 8, kDesignRow = 30, kToolHeight = 44;
constexpr int kButtonW = 90;
// Client size in debug mode, where the design positions stay.
constexpr int kDesignWidth = 2 * kPanelX + kPanelW, kDesignHeight = 560;

// Two catalogue lists, read by key, go with the printer's default and base names into IbisModelOf.
IbisModel ModelFor(AppContext& ctx) {
    auto list = [&ctx](const char* key) {
        return ctx.ReadIni(catalogue::kCatalogueFile, catalogue::kCatalogueSection, key);
    };
    return IbisModelOf(ctx.globals.PrtDefName, ctx.globals.PrtBasName, list("IbisWithBT"), list("ReprintDisenable"));
}

}  // namespace

// Delegates so the model is computed once and feeds both the base class options and model_.
T_frmParaSet_Ibis::T_frmParaSet_Ibis(AppContext& ctx, QWidget* parent)
    : T_frmParaSet_Ibis(ctx, parent, ModelFor(ctx)) {}

// The base options carry the speed model derived from the same model and printer names; rows_
// sends its log lines to ctx.DebugLog.
T_frmParaSet_Ibis::T_frmParaSet_Ibis(AppContext& ctx, QWidget* parent, const IbisModel& model)
    : BlockFormWindow(
          ctx, "Ibis", IbisFlags(model), parent,
          BlockFormOptions{{}, IbisSpeedModel(model, ctx.globals.PrtDefName, ctx.globals.PrtBasName), true}),
      model_(model),
      rows_([&ctx](const std::string& line) { ctx.DebugLog(line); }) {
    pagecA = named<QTabWidget>(this, "pagecA");
    pagecA->move(0, 0);
    tabsUserParaA = named<QWidget>(pagecA, "tabsUserParaA");
    pagecA->addTab(tabsUserParaA, QString());
    pnlA = named<QWidget>(tabsUserParaA, "pnlA");
    pnlA->setGeometry(kPanelX, kPanelY, kPanelW, kDesignHeight);
    pnlTool = named<QWidget>(pnlA, "pnlTool");
    pnlTool->setGeometry(0, 0, kPanelW, kToolHeight);
    // buildRows reparents onto pnlA and pnlTool, so both must exist first.
    buildRows();
    if (auto* detect = findChild<QComboBox*>("cmbDetectMode"))
        connect(detect, &QComboBox::currentIndexChanged, this, [this] { enablingChanged(); });
    InitLanguage();
    pagecA->setTabText(0, q(ctx.Text("FormParaSet_Ibis_tabsUserParaA")));
    // buildRows gave every unit label the text mm; only the stop-print unit gets a localised
    // caption, set here after InitLanguage.
    if (auto* unit = findChild<QLabel*>("lblStopPrintUnit"))
        unit->setText(q(ctx.Text("FormParaSet_Ibis_lblStopPrintUnit")));
    LayoutRows();
}

// The rows in display order; each control moves from the window onto pnlA
// at its design position.
void T_frmParaSet_Ibis::buildRows() {
    // Advances by kDesignRow on every add, empty rows included, so a missing row still keeps its
    // design slot.
    int designTop = kRowsTop;
    auto onPanel = [&](QWidget* w, int x, int width) {
        w->setParent(pnlA);
        w->setGeometry(x, designTop, width, w->sizeHint().height());
    };
    auto add = [&](const char* rowName, std::vector<QWidget*> widgets, bool on) {
        // A missing group box or an absent unit label arrives as nullptr and is dropped here.
        widgets.erase(std::remove(widgets.begin(), widgets.end(), nullptr), widgets.end());
        // Height 0 for now; LayoutRows sets the measured height outside debug mode.
        TObj_Ult_PrtPara& row = rows_.AddRow(rowName, 0);
        for (QWidget* w : widgets) row.AddControl(QtRowControl::of(w));
        // A row without widgets stays invisible whatever the model flag says.
        row.visible = on && !widgets.empty();
        // Grows with rows_ one for one, so rowWidgets_[i] belongs to rows_.rows()[i].
        rowWidgets_.push_back(std::move(widgets));
        designTop += kDesignRow;
    };
    auto box = [&](const char* name) -> QWidget* {
        QWidget* w = findChild<QGroupBox*>(name);
        if (w) onPanel(w, kGroupX, kGroupW);
        return w;
    };
    // A label, its control and optionally a unit label after it.
    auto line = [&](const char* rowName, const char* component, const char* unitName, bool on) {
        QWidget* control = findChild<QWidget*>(component);
        QWidget* label = findChild<QWidget*>(QString("lbl_") + component);
        // Still adds an empty, hidden row, which keeps rows_ and rowWidgets_ aligned.
        if (!control || !label) return add(rowName, {}, false);
        onPanel(label, kLabelX, kLabelW);
        onPanel(control, kControlX, kControlW);
        QLabel* unit = nullptr;
        if (unitName) {
            // The unit label comes from named on pnlA rather than from findChild.
            unit = named<QLabel>(pnlA, unitName);
            unit->setText("mm");
            onPanel(unit, kUnitX, kUnitW);
        }
        add(rowName, {label, control, unit}, on);
    };
    // The order of these calls is the order of the rows on the panel.
    add("Bluetooth", {box("gpbBluetooth")}, model_.bluetooth);
    line("Density", "cmbDensity", nullptr, true);
    line("HeatAdj", "cmbHeatAdj", nullptr, true);
    line("DetectMode", "cmbDetectMode", nullptr, true);
    line("PrintSpeed", "cmbPrintSpeed", nullptr, true);
    line("Codepage", "cmbCodepage", nullptr, model_.codepage);
    line("VOrigin", "txtVOrigin", "lblVOriginUnit", model_.positions);
    line("HOrigin", "txtHOrigin", "lblHOriginUnit", model_.positions);
    line("PrintToStop", "txtPrintToStop", "lblPrintToStopUnit", model_.positions);
    line("StopPrint", "txtStopPrint", "lblStopPrintUnit", model_.positions);
    add("ReprintWhenError", {box("gpbReprintWhenError")}, model_.reprintWhenError);
    add("PrintReprint", {box("gpbPrintReprint")}, model_.printReprint);
    auto* set = findChild<QPushButton*>("btnSet");
    auto* close = findChild<QPushButton*>("btnClose");
    for (QPushButton* b : {set, close, btnRestoreSnapshot, btnCompareSnapshots}) b->setParent(pnlTool);
    // The tool panel sits at the design top after the last settings row.
    pnlTool->move(0, designTop);
    add("Tool", {pnlTool}, true);
    // Rows switched off keep their controls hidden in debug mode too.
    for (const auto& r : rows_.rows())
        if (!r->visible)
            for (const auto& c : r->controls()) c->setVisible(false);
}

void T_frmParaSet_Ibis::LayoutRows() {
    auto* set = findChild<QPushButton*>("btnSet");
    auto* close = findChild<QPushButton*>("btnClose");
    // All tool buttons share btnSet's hinted height.
    const int buttonH = set->sizeHint().height();
    // Close is right-aligned with an 8-pixel margin and centred in the 44-pixel bar: x = 460 - 90
    // - 8 = 362; a 30-pixel button gets y = 7.
    close->setGeometry(kPanelW - kButtonW - kGroupX, (kToolHeight - buttonH) / 2, kButtonW, buttonH);
    // Set sits 10 pixels left of Close: 362 - 90 - 10 = 262.
    set->setGeometry(close->x() - kButtonW - 10, close->y(), kButtonW, buttonH);
    // Snapshot buttons run from x 8, each as wide as its hint, 10 pixels apart.
    int snapshotLeft = kGroupX;
    for (QPushButton* b : {btnRestoreSnapshot, btnCompareSnapshots}) {
        b->setGeometry(snapshotLeft, close->y(), b->sizeHint().width(), buttonH);
        snapshotLeft += b->width() + 10;
    }
    // Debug mode keeps the design layout at a fixed 476 × 560 and skips measuring.
    if (ctx_.IsDebugMode()) {
        pagecA->setGeometry(0, 0, kDesignWidth, kDesignHeight);
        setFixedSize(kDesignWidth, kDesignHeight);
        return;
    }
    // Heights in the language's font: the tallest widget of each row.
    for (std::size_t i = 0; i < rows_.rows().size(); ++i) {
        // The row is as tall as its tallest widget, e.g. a 20-pixel label and a 24-pixel combo
        // give 24.
        int height = 0;
        for (QWidget* w : rowWidgets_[i])
            height = std::max(height, w == pnlTool ? kToolHeight : w->sizeHint().height());
        rows_.rows()[i]->height = height;
        // Each widget keeps its width but takes the row's height.
        for (QWidget* w : rowWidgets_[i]) w->resize(w->width(), height);
    }
    // Stacks the rows from y 8 and returns the bottom of the last one.
    const int bottom = rows_.Layout(kRowsTop);
    // IbisSizing turns that bottom and the current panel and page offsets into the panel, page and
    // client sizes.
    const IbisFormSize size = IbisSizing(bottom, pnlA->x(), pnlA->y(), pnlA->width(), pagecA->y());
    pnlA->resize(pnlA->width(), size.panelHeight);
    pagecA->setGeometry(pagecA->x(), pagecA->y(), size.clientWidth, size.pageHeight);
    setFixedSize(size.clientWidth, size.clientHeight);
}

void T_frmParaSet_Ibis::showEvent(QShowEvent* event) {
    // The base handler runs first, so the rows are measured after it.
    BlockFormWindow::showEvent(event);
    LayoutRows();
}

// The reprint settings mean something only with gap or black-mark paper, and
// some models never let them be changed.
void T_frmParaSet_Ibis::enablingChanged() {
    auto* detect = findChild<QComboBox*>("cmbDetectMode");
    // Enabled only when the form is editable, the detect combo exists and IbisReprintEnabled
    // accepts its index with the model's lock.
    const bool enabled = editable() && detect && IbisReprintEnabled(detect->currentIndex(), model_.reprintLocked);
    for (const char* name : {"gpbReprintWhenError", "gpbPrintReprint"})
        if (auto* group = findChild<QGroupBox*>(name)) group->setEnabled(enabled);
}

}  // namespace zarvo
