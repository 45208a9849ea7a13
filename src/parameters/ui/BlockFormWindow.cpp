/*
 * A modal dialog that reads one parameter block from the printer, shows it as combos, two-choice
 * radio groups and line edits, and writes the edited block back. The field list comes from the
 * named form layout through state_. Each Control in controls_ sits at the same index as its field
 * in state_.fields(), and the item lists and split values are indexed the same way. The first show
 * fills in texts and starts the background read. jobEnded accepts the block and fills the
 * controls, or reports the error. Set gathers the control values, lets state_ build the block and
 * runs the write, and the dialog finishes on the write's outcome. showBusy keeps the enabling
 * consistent with whether a job runs and whether the read succeeded.
 */
#include "parameters/ui/BlockFormWindow.h"

#include <QButtonGroup>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <map>
#include <string_view>

#include "catalogue/CatalogueKeys.h"
#include "catalogue/ModelCatalogue.h"
#include "context/AppContext.h"
#include "core/TextFiles.h"
#include "core/ui/LanguageFontApplier.h"
#include "core/ui/WidgetHelpers.h"
#include "parameters/BlockItemTables.h"
#include "parameters/ItemListBuilders.h"
#include "parameters/ui/T_frmSnapshots.h"

namespace zarvo {

namespace {

// Chinese captions of the controls and groups, used when the language file
// lacks a key; the language file gives every family its own texts.
const std::map<std::string, std::string, std::less<>>& DefaultCaptions() {
    // Built once on first use. Lookups use std::less<> so they can take a string_view without
    // building a string.
    static const std::map<std::string, std::string, std::less<>> captions = {
        {"Caption", "参数设置"},
        {"gpbSerialPort", "串口设置"},
        {"gpbLanguage", "语言设置"},
        {"gpbPaper", "纸张设置"},
        {"gpbNetwork", "网络设置"},
        {"gpbPrint", "打印设置"},
        {"gpbPosition", "打印位置"},
        {"gpbBluetooth", "蓝牙设置"},
        {"gupBoxLidAction", "开盖动作"},
        {"txtValleyThreshold", "谷值阈值(%)："},
        {"txtGapVoltage", "标签间隙电压(V)："},
        {"cmbBaudRate", "波特率："},
        {"cmbParity", "校验位："},
        {"cmbStopBits", "停止位："},
        {"cmbCodepage", "代码页："},
        {"cmbInternationalCharacter", "国际字符集："},
        {"cmbJudgePaperMode", "纸张类型："},
        {"txtMarkMaxLength", "黑标最大长度(mm)："},
        {"txtLabelMaxLength", "标签最大长度(mm)："},
        {"txtLabelMinLength", "标签最小长度(mm)："},
        {"gpbAutoPosition", "开机自动定位"},
        {"gpbSmallLabel", "小标签支持"},
        {"gpbPrintType", "打印方式"},
        {"gpbReprintWhenError", "出错后重打"},
        {"gpbPrintReprint", "重打时打印提示"},
        {"cmbDHCP", "IP地址分配："},
        {"txtStopPrint", "防粘纸时间(分钟)："},
        {"cmbDensity", "打印浓度："},
        {"cmbHeatAdj", "加热调整："},
        {"cmbPrintSpeed", "打印速度："},
        {"txtPrintToStop", "打印停止位置："},
        {"txtHOrigin", "水平起始位置："},
        {"txtVOrigin", "垂直起始位置："},
        {"cmbBuzzerVolume", "蜂鸣器音量："},
        {"cmbBacklight", "背光亮度："},
        {"cmbSenserLoaction", "传感器位置："},
        {"RadioGroup1", "掉电保护"},
        {"gpbBluetooth", "蓝牙设置"},
        {"txtBluetoothName", "蓝牙名称："},
        {"txtBluetoothPassword", "蓝牙密码："},
        {"gpbSimplePairing", "简单配对"},
        {"ComboBox1", "字符模式："},
        {"cmbProtocolType", "指令类型："},
    };
    return captions;
}

// Chinese item texts of the lists whose captions come from the language file.
const std::map<std::string, std::vector<std::string>, std::less<>>& DefaultItems() {
    // Entry n of each list is the fallback text of item n of that component.
    static const std::map<std::string, std::vector<std::string>, std::less<>> items = {
        {"cmbJudgePaperMode", {"连续纸", "标签纸", "黑标纸"}},
        {"cmbDHCP", {"静态地址", "自动获取(DHCP)"}},
        {"gpbAutoPosition", {"禁用", "启用"}},
        {"gpbReprintWhenError", {"禁用", "启用"}},
        {"gpbPrintReprint", {"禁用", "启用"}},
        {"gpbSmallLabel", {"不支持", "支持"}},
        {"gpbPrintType", {"热敏", "热转印"}},
        {"cmbSenserLoaction", {"边缘", "中间"}},
        {"RadioGroup1", {"关闭", "开启"}},
        {"gpbSimplePairing", {"关闭", "开启"}},
        {"gupBoxLidAction", {"禁用", "启用"}},
        {"ComboBox1", {"韩文", "代码页"}},
    };
    return items;
}

// These two arrays are indexed by the same address row: 0 for the IP address, 1 for the subnet
// mask, 2 for the gateway.
const char* const kAddressLabels[] = {"lblIPAddress", "lblSubnet", "lblDefautGateway"};
const char* const kAddressDefaults[] = {"IP地址", "子网掩码", "默认网关"};

// Returns the default text of item n of the component. A component or index outside the table
// gives the number itself, so a missing text still shows something.
std::string fallbackItem(std::string_view component, int n) {
    const auto& items = DefaultItems();
    auto it = items.find(component);
    if (it != items.end() && n < static_cast<int>(it->second.size())) return it->second[static_cast<std::size_t>(n)];
    return std::to_string(n);
}

ItemResolver ResolverFor(AppContext& ctx, ValueCaptionList protocolTypes, const std::string& speedModel) {
    // An empty speed model means the base printer name is used instead.
    const std::string& model = speedModel.empty() ? ctx.globals.PrtBasName : speedModel;
    // Without zarvVar, the fixed list from PrintSpeedItems is used in place of the per-model speed
    // list.
    std::vector<std::string> speeds =
        ctx.zarvVar ? ctx.zarvVar->printSpeedLists.Items(ctx.settings, model) : PrintSpeedItems(3);
    return BlockTableResolver(std::move(speeds), std::move(protocolTypes));
}

}  // namespace

// Delegates with default options: no speed model, and the dialog builds its own group boxes.
BlockFormWindow::BlockFormWindow(AppContext& ctx, const char* form, BlockFormFlags flags, QWidget* parent,
                                 ValueCaptionList protocolTypes)
    : BlockFormWindow(ctx, form, flags, parent, BlockFormOptions{std::move(protocolTypes), {}, false}) {}

// The layout named by form drives everything below; the resolver it gets supplies the speed and
// protocol item lists.
BlockFormWindow::BlockFormWindow(AppContext& ctx, const char* form, BlockFormFlags flags, QWidget* parent,
                                 BlockFormOptions options)
    : JobDialog(parent),
      ctx_(ctx),
      layout_(*FindBlockFormLayout(form)),
      state_(layout_, flags, ResolverFor(ctx, std::move(options.protocolTypes), options.speedModel)),
      read_(std::make_shared<BlockReadOutcome>()),
      written_(std::make_shared<BlockWriteOutcome>()) {
    // The object name joins the fixed prefix and the form name; runJob passes it to startJob.
    setObjectName(QString("T_frmParaSet_") + form);
    setModal(true);
    Timer1 = new QTimer(this);
    Timer1->setObjectName("Timer1");
    // Single-shot, started only after a failed read when the layout asks for the form to close, so
    // the error message can be read first.
    Timer1->setInterval(kCloseAfterFailedReadMs);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &BlockFormWindow::Timer1Timer);
    buildControls(options.placedByForm);
    applyOnlyChinese();
    // Sets the enabling before any read has run, so the fields start disabled until a read
    // succeeds.
    showBusy();
}

// Stops any running job before the members that job writes to are destroyed.
BlockFormWindow::~BlockFormWindow() { stopJobs(); }

std::string BlockFormWindow::text(const std::string& key, const std::string& fallback) const {
    const std::string t = ctx_.Text(key);
    // An empty text counts as missing, so the fallback is used.
    return t.empty() ? fallback : t;
}

std::string BlockFormWindow::familyKey(const std::string& name) const {
    // For example, family "A" and name "cmbDHCP" give "FormParaSet_A_cmbDHCP".
    return std::string("FormParaSet_") + layout_.family + "_" + name;
}

// ---- controls --------------------------------------------------------------------------------

void BlockFormWindow::buildControls(bool placedByForm) {
    // Two columns of group boxes; each group goes to the column with fewer rows so far.
    std::map<std::string, QFormLayout*> rows;
    // An address counts as one row (only its first octet is counted) and a radio group as two,
    // which approximates each group's height for the column balance.
    std::map<std::string, std::size_t> rowCount;
    for (const BlockField* f : state_.fields())
        if (f->encoding != BlockEncoding::Octet || f->part == 1)
            rowCount[f->group] += f->control == BlockControl::Radio ? 2 : 1;
    // Only used when the dialog places its own groups; when placedByForm is set they are deleted
    // again unparented.
    QVBoxLayout* columns[2] = {new QVBoxLayout, new QVBoxLayout};
    std::size_t columnRows[2] = {0, 0};
    QHBoxLayout* octets = nullptr;
    for (std::size_t i = 0; i < state_.fields().size(); ++i) {
        const BlockField& f = *state_.fields()[i];
        QFormLayout*& form = rows[f.group];
        // When the form places the controls, only the Bluetooth group still gets a box built here;
        // the other controls are parented on the window.
        const bool ownBox = !placedByForm || std::string_view(f.group) == "gpbBluetooth";
        if (!form && ownBox) {
            auto* box = named<QGroupBox>(this, f.group);
            form = new QFormLayout(box);
            form->setLabelAlignment(Qt::AlignRight | Qt::AlignVCenter);
            if (!placedByForm) {
                // Ties go to column 0. For example, a 4-row group makes column 0 hold 5; a 3-row
                // group then goes to column 1 (4); the next group also goes to column 1 because 4
                // < 5.
                const int column = columnRows[1] < columnRows[0] ? 1 : 0;
                columns[column]->addWidget(box);
                columnRows[column] += rowCount[f.group] + 1;
            }
            groups_.push_back(box);
        }
        // A control the form places sits on the window; addRow puts nothing anywhere then.
        QWidget* parent = ownBox ? form->parentWidget() : this;
        auto addRow = [&](QWidget* label, QWidget* field) {
            if (ownBox) form->addRow(label, field);
        };
        Control c;
        c.field = &f;
        if (f.control == BlockControl::Combo) {
            c.combo = named<QComboBox>(parent, f.component);
            c.combo->setEditable(false);
            c.widget = c.combo;
            auto* label = new QLabel(parent);
            label->setObjectName(QString("lbl_") + f.component);
            c.label = label;
            addRow(label, c.combo);
            if (std::string_view(f.component) == "cmbDHCP")
                connect(c.combo, &QComboBox::currentIndexChanged, this, &BlockFormWindow::cmbDHCPChange);
        } else if (f.control == BlockControl::Radio) {
            auto* box = named<QGroupBox>(parent, f.component);
            auto* row = new QHBoxLayout(box);
            c.radio = new QButtonGroup(box);
            for (int n = 0; n < 2; ++n) {
                auto* b = new QRadioButton(box);
                b->setObjectName(QString("%1_Item%2").arg(f.component).arg(n + 1));
                c.radio->addButton(b, n);
                row->addWidget(b);
            }
            c.widget = box;
            if (ownBox) form->addRow(box);
        } else {
            c.edit = named<QLineEdit>(parent, f.component);
            // Text fields take their length from textChars(); the other edits are limited to
            // maxChars.
            c.edit->setMaxLength(f.encoding == BlockEncoding::Text ? f.textChars() : f.maxChars);
            // The event filter checks each typed key and corrects the value when focus leaves (see
            // eventFilter).
            c.edit->installEventFilter(this);
            if (std::string_view(f.component).find("Password") != std::string_view::npos) MaskSecret(c.edit);
            c.widget = c.edit;
            if (f.encoding == BlockEncoding::Octet) {
                c.edit->setFixedWidth(44);
                c.edit->setAlignment(Qt::AlignCenter);
                // The first octet starts the address row with its label; later octets append a dot
                // and their edit to the same row.
                if (f.part == 1) {
                    octets = new QHBoxLayout;
                    octets->setSpacing(4);
                    // The row index picks the label name, and InitLanguage uses that name again to
                    // pick the default caption.
                    const int row = static_cast<int>(std::string_view(f.component).starts_with("txtIP")       ? 0
                                                     : std::string_view(f.component).starts_with("txtSubnet") ? 1
                                                                                                              : 2);
                    auto* label = new QLabel(parent);
                    label->setObjectName(kAddressLabels[row]);
                    c.label = label;
                    if (ownBox) form->addRow(label, octets);
                } else if (octets) {
                    octets->addWidget(new QLabel(".", parent));
                }
                // Octets that come before any first octet have no row and are not added to a
                // layout.
                if (octets) octets->addWidget(c.edit);
            } else {
                auto* label = new QLabel(parent);
                label->setObjectName(QString("lbl_") + f.component);
                c.label = label;
                addRow(label, c.edit);
            }
        }
        // Pushed in field order, keeping index i of controls_ equal to index i of state_.fields().
        controls_.push_back(c);
    }
    btnSet = named<QPushButton>(this, "btnSet");
    connect(btnSet, &QPushButton::clicked, this, &BlockFormWindow::btnSetClick);
    btnClose = named<QPushButton>(this, "btnClose");
    connect(btnClose, &QPushButton::clicked, this, &BlockFormWindow::btnCloseClick);
    // A restored snapshot was written as Set writes: the form closes as after Set.
    const SnapshotButtons snapshots =
        MakeSnapshotButtons(this, ctx_, *ParameterFormNamed(layout_.form), [this] { finish(QDialog::Accepted); });
    btnRestoreSnapshot = snapshots.restore;
    btnCompareSnapshots = snapshots.compare;
    if (placedByForm) {
        // The form already places the buttons and the controls, so the column layouts have no
        // parent and are deleted here.
        for (QVBoxLayout* column : columns) delete column;
        return;
    }
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(btnRestoreSnapshot);
    buttons->addWidget(btnCompareSnapshots);
    buttons->addStretch(1);
    buttons->addWidget(btnSet);
    buttons->addWidget(btnClose);
    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(14, 12, 14, 12);
    auto* grid = new QHBoxLayout;
    grid->setSpacing(10);
    for (QVBoxLayout* column : columns) {
        column->addStretch(1);
        grid->addLayout(column, 1);
    }
    all->addLayout(grid);
    all->addSpacing(8);
    all->addLayout(buttons);
    // Fixes the dialog size to what the layout needs, so it cannot be resized.
    all->setSizeConstraint(QLayout::SetFixedSize);
}

// Tells whether the base printer name is in the catalogue list stored under key.
bool BlockFormWindow::InCatalogueList(AppContext& ctx, const char* key) {
    return InNameList(ctx.globals.PrtBasName,
                      ctx.ReadIni(catalogue::kCatalogueFile, catalogue::kCatalogueSection, key));
}

// Models of the catalogue list "OnlyChinese" print Chinese only: the language
// group goes. The buttons sit in the bar below the groups, so they move up
// with it and stay side by side.
void BlockFormWindow::applyOnlyChinese() {
    // Layouts without an only-Chinese rule skip the catalogue read.
    if (layout_.onlyChinese == OnlyChineseRule::None) return;
    const std::string list = ctx_.ReadIni(catalogue::kCatalogueFile, catalogue::kCatalogueSection, "OnlyChinese");
    if (!InListNameComma(ctx_.globals.PrtBasName, list)) return;
    if (auto* group = findChild<QGroupBox*>("gpbLanguage")) group->hide();
}

// Each caption is looked up in the language file under the family key, then in the default table,
// then falls back to the object name itself.
void BlockFormWindow::InitLanguage() {
    const auto& defaults = DefaultCaptions();
    auto caption = [&](const std::string& name) {
        auto it = defaults.find(name);
        return text(familyKey(name), it != defaults.end() ? it->second : name);
    };
    setWindowTitle(q(caption("Caption")));
    for (QGroupBox* group : groups_) group->setTitle(q(caption(group->objectName().toStdString())));
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const Control& c = controls_[i];
        const BlockField& f = *c.field;
        if (f.encoding == BlockEncoding::Octet) {
            if (auto* label = qobject_cast<QLabel*>(c.label)) {
                const int row = c.label->objectName() == "lblIPAddress" ? 0
                                : c.label->objectName() == "lblSubnet"  ? 1
                                                                        : 2;
                // Address labels use the field's own caption key with the shared default, not the
                // family key.
                const std::string caption = text(f.captionKey, kAddressDefaults[row]);
                // The shared address captions carry no colon: a full-width one after Chinese text.
                const bool ascii =
                    std::all_of(caption.begin(), caption.end(), [](char ch) { return (ch & 0x80) == 0; });
                label->setText(q(caption + (ascii ? ":" : "：")));
            }
            continue;
        }
        if (auto* label = qobject_cast<QLabel*>(c.label)) label->setText(q(caption(f.component)));
        const ResolvedItems& items = state_.items(i);
        // Keyed lists hold language keys that are resolved here; the other lists already hold
        // display texts.
        const bool keyed = f.items.list == BlockItemList::Keyed;
        auto itemText = [&](int n) {
            const std::string& t = items.texts[static_cast<std::size_t>(n)];
            return keyed ? text(t, fallbackItem(f.component, n)) : t;
        };
        if (c.combo) {
            // The current selection is saved because rebuilding the items clears it, and the
            // signal blocker keeps the rebuild from firing cmbDHCPChange.
            const int selected = c.combo->currentIndex();
            const QSignalBlocker block(c.combo);
            c.combo->clear();
            for (int n = 0; n < static_cast<int>(items.texts.size()); ++n) c.combo->addItem(q(itemText(n)));
            // On the first call nothing is selected yet (-1), so item 0 is chosen.
            c.combo->setCurrentIndex(selected < 0 ? 0 : selected);
        } else if (c.radio) {
            static_cast<QGroupBox*>(c.widget)->setTitle(q(caption(f.component)));
            // A radio group has exactly two buttons, so any extra items are ignored.
            for (int n = 0; n < 2 && n < static_cast<int>(items.texts.size()); ++n)
                c.radio->button(n)->setText(q(itemText(n)));
        }
    }
    btnSet->setText(q(text("_Set", "设置")));
    btnClose->setText(q(text("_Close", "关闭")));
    ApplyLanguageFont(this, ctx_.localisation.font());
}

// ---- events ----------------------------------------------------------------------------------

void BlockFormWindow::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Qt sends a show event each time the dialog is shown; the flag keeps the texts and the
    // printer read to the first one.
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void BlockFormWindow::FormShow() {
    // The texts are built before the read so the combos already have items when SplitSetting sets
    // their indices.
    InitLanguage();
    btnClose->setFocus();
    runJob(Work::Read,
           [exchange = exchange(), &layout = layout_, read = read_] { *read = ReadFormBlock(exchange, layout); });
}

void BlockFormWindow::SplitSetting() {
    // The values come in control order; the loop stops at the shorter of the two lists.
    const std::vector<ControlValue> values = state_.SplitSetting();
    for (std::size_t i = 0; i < controls_.size() && i < values.size(); ++i) {
        const Control& c = controls_[i];
        if (c.combo) c.combo->setCurrentIndex(values[i].item);
        else if (c.radio) c.radio->button(values[i].item == 0 ? 0 : 1)->setChecked(true);
        else c.edit->setText(q(values[i].text));
    }
    // After the values are set, the address edits follow the DHCP choice again.
    cmbDHCPChange();
    enablingChanged();
}

std::vector<ControlValue> BlockFormWindow::ReplacePrintSetting() {
    std::vector<ControlValue> values;
    for (const Control& c : controls_) {
        ControlValue v;
        // Each value is pushed in control order, which is the order state_ expects when it builds
        // the block.
        if (c.combo) v.item = c.combo->currentIndex();
        else if (c.radio) v.item = c.radio->checkedId() < 0 ? 0 : c.radio->checkedId();
        else {
            // The edit is corrected first, so the value read back is the corrected text.
            CheckValue(c.edit);
            v.text = c.edit->text().toStdString();
        }
        values.push_back(v);
    }
    return values;
}

void BlockFormWindow::btnSetClick() {
    // Does nothing while a job runs or before a block has been read, because the block is built on
    // top of the one that was read.
    if (busy() || !state_.hasBlock()) return;
    BlockFormState::Prepared prepared =
        state_.ReplacePrintSetting(ReplacePrintSetting(), [this](const std::string& key) { return ctx_.Text(key); });
    if (!prepared.block) {
        // When state_ refuses the values, it gives the message to show, and nothing is written.
        ctx_.MsgError(prepared.refusal);
        return;
    }
    BlockExchange writing = exchange();
    // The write uses the language the read used, not the current global language.
    writing.channelLanguage = read_->language;  // the language the block was read in
    runJob(Work::Write, [exchange = std::move(writing), &layout = layout_, block = *prepared.block,
                         written = written_] { *written = WriteFormBlock(exchange, block, layout); });
}

void BlockFormWindow::btnCloseClick() { close(); }

void BlockFormWindow::Timer1Timer() {
    // Stopped explicitly before close(), so a second timeout cannot follow.
    Timer1->stop();
    close();
}

bool BlockFormWindow::CheckImportNumber(QLineEdit* edit, int key) const {
    const Control* c = controlOf(edit);
    // Edits that are not field controls accept every key.
    return !c || zarvo::CheckImportNumber(key, c->field->keyFilter());
}

void BlockFormWindow::CheckValue(QLineEdit* edit) {
    const Control* c = controlOf(edit);
    if (!c) return;
    const std::string corrected = zarvo::CheckValue(*c->field, edit->text().toStdString());
    // The text is only set when the correction changed it, so unchanged input is left alone.
    if (corrected != edit->text().toStdString()) edit->setText(q(corrected));
}

void BlockFormWindow::cmbDHCPChange() {
    const Control* dhcp = nullptr;
    for (const Control& c : controls_)
        if (std::string_view(c.field->component) == "cmbDHCP") dhcp = &c;
    if (!dhcp) return;
    // The address octets can be edited only when no job runs and the chosen DHCP item means a
    // static address.
    const bool enabled = !busy() && StaticAddressEnabled(dhcp->combo->currentIndex());
    for (const Control& c : controls_)
        if (c.field->encoding == BlockEncoding::Octet) c.edit->setEnabled(enabled);
}

bool BlockFormWindow::eventFilter(QObject* watched, QEvent* event) {
    auto* edit = qobject_cast<QLineEdit*>(watched);
    if (edit && event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // Navigation keys carry no character and pass.
        if (!typed.isEmpty() && !CheckImportNumber(edit, typed.at(0).unicode())) return true;
    } else if (edit && event->type() == QEvent::FocusOut) {
        // Leaving an edit corrects its value straight away, not only on Set.
        CheckValue(edit);
    }
    return QDialog::eventFilter(watched, event);
}

// ---- printer work ----------------------------------------------------------------------------

BlockExchange BlockFormWindow::exchange() {
    // The lambdas capture the context by reference, so they read the texts and the log at the time
    // they are called.
    AppContext& ctx = ctx_;
    return BlockExchange{
        ctx.channelTransport,        ctx.clock,       [&ctx](const std::string& key) { return ctx.Text(key); },
        ctx.globals.ChannelLanguage, detectLanguage_, [&ctx](const std::string& line) { ctx.DebugLog(line); }};
}

bool BlockFormWindow::runJob(Work work, std::function<void()> job) {
    // A second job is refused while one runs; callers can see this from the false result.
    if (busy()) return false;
    // work_ tells jobEnded whether the job that ended was a read or a write.
    work_ = work;
    startJob(objectName().toStdString(), std::move(job));
    showBusy();
    return true;
}

void BlockFormWindow::showBusy() {
    const bool idle = !busy();
    // A field is enabled only when idle, after a successful read, and when its field allows the
    // current flags. The snapshot buttons below need only idleness.
    for (const Control& c : controls_) c.widget->setEnabled(idle && readOk_ && c.field->enabledFor(state_.flags()));
    btnSet->setEnabled(idle && readOk_);
    btnRestoreSnapshot->setEnabled(idle);
    btnCompareSnapshots->setEnabled(idle);
    // The loop above may have enabled the address octets, so the DHCP choice is applied again
    // after it.
    if (idle && readOk_) cmbDHCPChange();
    enablingChanged();
}

void BlockFormWindow::jobEnded(const JobEnding&) {
    const Work ended = work_;
    // work_ is cleared before showBusy so the enabling reflects that the job has ended.
    work_ = Work::None;
    if (ended == Work::Read && read_->ok) {
        // The read block becomes the base for SplitSetting and later writes.
        state_.Accept(read_->block);
        readOk_ = true;
    }
    showBusy();
    // If a close was asked for while the job ran, the dialog closes now and skips the result
    // messages.
    if (closeIfAsked()) return;
    if (ended == Work::Read) {
        if (readOk_) {
            SplitSetting();
            return;
        }
        ctx_.MsgError(read_->errorText);
        // The timer closes the form after a delay, so the error message can be seen first.
        if (layout_.readFailure == BlockReadFailure::CloseForm) Timer1->start();
    } else if (ended == Work::Write) {
        // The messages are shown in the order the write produced them.
        for (const FormMessage& m : written_->messages) {
            if (m.kind == FormMessage::Kind::Info) ctx_.MsgInfo(m.text);
            else ctx_.MsgError(m.text);
        }
        // The dialog result follows the write outcome: Accepted only if the block was written.
        finish(written_->written ? QDialog::Accepted : QDialog::Rejected);
    }
}

const BlockFormWindow::Control* BlockFormWindow::controlOf(const QObject* widget) const {
    // A linear search over all controls; for edits, the widget is the edit itself.
    for (const Control& c : controls_)
        if (c.widget == widget) return &c;
    return nullptr;
}

}  // namespace zarvo
