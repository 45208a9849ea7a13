/*
 * Builds and drives the network settings window, which has a DHCP choice and three rows of four
 * address fields. A read job fills them on the window's first show, and a set job writes them.
 * Every job goes through runJob, which records the kind of work in work_ and will not start while
 * another job runs. jobEnded uses that kind either to fill the fields from read_ or to put the
 * caret in the field a refused set named. The job lambdas capture the shared pointers logic_,
 * read_ and setResult_, not the window, so what they write has owners of its own. showBusy and
 * cmbDHCPChange together decide which controls are enabled.
 */
#include "diagnostics/ui/TFormNet.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

#include "context/AppContext.h"
#include "core/ui/LanguageFontApplier.h"
#include "core/ui/WidgetHelpers.h"

namespace zarvo {

namespace {
constexpr const char* kCaptionKey = "FormNet_Caption";
constexpr const char* kRowLabelNames[kAddressRows] = {"lblIPAddress", "lblSubnet", "lblDefautGateway"};
// Field object names are the prefix plus the part number from 1, e.g. row 0, part 2 gives
// "txtIP3".
constexpr const char* kFieldPrefixes[kAddressRows] = {"txtIP", "txtSubnet", "txtGateway"};
constexpr int kFieldWidth = 44;
}  // namespace

TFormNet::TFormNet(AppContext& ctx, QWidget* parent)
    : JobDialog(parent),
      ctx_(ctx),
      logic_(std::make_shared<NetworkSettings>(DiagnosticsContext::Of(ctx))),
      read_(std::make_shared<NetworkFields>()),
      setResult_(std::make_shared<NetworkSetResult>(NetworkSetResult::Done)) {
    setObjectName("TFormNet");
    setModal(true);
    buildControls();
    InitLanguage();
}

TFormNet::~TFormNet() { stopJobs(); }

void TFormNet::buildControls() {
    auto* grid = new QGridLayout;
    lblDHCP = named<QLabel>(this, "lblDHCP");
    cmbDHCP = named<QComboBox>(this, "cmbDHCP");
    cmbDHCP->addItems({"ON", "OFF"});
    cmbDHCP->setCurrentIndex(kDhcpNone);
    connect(cmbDHCP, &QComboBox::currentIndexChanged, this, &TFormNet::cmbDHCPChange);
    grid->addWidget(lblDHCP, 0, 0);
    grid->addWidget(cmbDHCP, 0, 1);
    for (std::size_t row = 0; row < kAddressRows; ++row) {
        const int gridRow = static_cast<int>(row) + 1;
        rowLabels[row] = named<QLabel>(this, kRowLabelNames[row]);
        grid->addWidget(rowLabels[row], gridRow, 0);
        auto* parts = new QHBoxLayout;
        parts->setSpacing(4);
        for (std::size_t part = 0; part < kAddressParts; ++part) {
            const std::string name = kFieldPrefixes[row] + std::to_string(part + 1);
            QLineEdit* field = named<QLineEdit>(this, name.c_str());
            field->setMaxLength(3);
            field->setFixedWidth(kFieldWidth);
            field->setAlignment(Qt::AlignCenter);
            // Together with the max length of 3, a part may be empty or hold up to three digits;
            // the range of the number is left to the settings logic.
            field->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]{0,3}"), field));
            fields[row][part] = field;
            // The dot goes between parts only, so four fields get three dots.
            if (part > 0) parts->addWidget(new QLabel(".", this));
            parts->addWidget(field);
        }
        grid->addLayout(parts, gridRow, 1);
    }
    btnSet = named<QPushButton>(this, "btnSet");
    connect(btnSet, &QPushButton::clicked, this, &TFormNet::btnSetClick);
    btnClose = named<QPushButton>(this, "btnClose");
    connect(btnClose, &QPushButton::clicked, this, &TFormNet::close);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnSet);
    buttons->addWidget(btnClose);
    auto* all = new QVBoxLayout(this);
    all->setContentsMargins(20, 18, 20, 14);
    all->addLayout(grid);
    all->addSpacing(10);
    all->addLayout(buttons);
    all->setSizeConstraint(QLayout::SetFixedSize);
    // Applies the enabled state for the initial DHCP index, since setting that index above
    // happened before the signal was connected.
    cmbDHCPChange();
}

void TFormNet::InitLanguage() {
    setWindowTitle(q(logic_->Text(kCaptionKey, "以太网设置")));
    lblDHCP->setText(q(logic_->Text(kDhcpCaptionKey, kDhcpDefaultCaption)));
    for (std::size_t row = 0; row < kAddressRows; ++row) {
        const AddressRowInfo& info = AddressRowInfos()[row];
        rowLabels[row]->setText(q(logic_->Text(info.captionKey, info.defaultCaption)));
    }
    btnSet->setText(q(logic_->Text("_Set", "设置")));
    btnClose->setText(q(logic_->Text("_Close", "关闭")));
    ApplyLanguageFont(this, ctx_.localisation.font());
}

// ---- events ----------------------------------------------------------------------------------

void TFormNet::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only the first show reads the printer; hiding and showing the window again keeps what is
    // shown.
    if (shown_) return;
    shown_ = true;
    FormShow();
}

void TFormNet::FormShow() {
    btnClose->setFocus();
    // The lambda holds its own references to the logic and the result holder, not to the window.
    runJob(Work::Read, [logic = logic_, read = read_] { logic->Read(*read); });
}

void TFormNet::cmbDHCPChange() {
    const bool enabled = AddressFieldsEnabled(cmbDHCP->currentIndex());
    for (auto& row : fields)
        for (QLineEdit* field : row) field->setEnabled(enabled);
}

void TFormNet::btnSetClick() {
    // The sent values are kept so that jobEnded can find the refused field among exactly what was
    // sent, even if the user edits the fields meanwhile.
    sent_ = fieldsShown();
    runJob(Work::Set, [logic = logic_, result = setResult_, fields = sent_] { *result = logic->Set(fields); });
}

// ---- printer work ----------------------------------------------------------------------------

bool TFormNet::runJob(Work work, std::function<void()> job) {
    // A second click while a job runs is ignored; the caller learns this from the false result.
    if (busy()) return false;
    work_ = work;
    startJob("TFormNet", std::move(job));
    // Called after startJob so that busy() already reports the new job and the controls are
    // disabled.
    showBusy();
    return true;
}

void TFormNet::showBusy() {
    const bool idle = !busy();
    cmbDHCP->setEnabled(idle);
    btnSet->setEnabled(idle);
    if (!idle)
        for (auto& row : fields)
            for (QLineEdit* field : row) field->setEnabled(false);
    else cmbDHCPChange();
}

void TFormNet::jobEnded(const JobEnding&) {
    // The kind is taken before it is reset, because showBusy and a possible close depend on work_
    // being None.
    const Work ended = work_;
    work_ = Work::None;
    showBusy();
    // When a close was asked for during the job, the window goes and nothing read or refused is
    // shown.
    if (closeIfAsked()) return;
    if (ended == Work::Read) {
        showFields(*read_);
    } else if (ended == Work::Set && *setResult_ == NetworkSetResult::Refused) {
        // The message named the field; the caret goes there.
        if (auto refused = PlanNetworkSet(sent_, logic_->flags()).refused) {
            // refused is a (row, part) pair, e.g. (1, 3) is the fourth subnet field.
            QLineEdit* field = fields[refused->first][refused->second];
            field->setFocus();
            field->selectAll();
        }
    }
}

NetworkFields TFormNet::fieldsShown() const {
    NetworkFields shown;
    shown.dhcpItem = cmbDHCP->currentIndex();
    for (std::size_t row = 0; row < kAddressRows; ++row)
        for (std::size_t part = 0; part < kAddressParts; ++part)
            shown.rows[row][part] = fields[row][part]->text().toStdString();
    return shown;
}

void TFormNet::showFields(const NetworkFields& shown) {
    cmbDHCP->setCurrentIndex(shown.dhcpItem);
    for (std::size_t row = 0; row < kAddressRows; ++row)
        for (std::size_t part = 0; part < kAddressParts; ++part) fields[row][part]->setText(q(shown.rows[row][part]));
    // setCurrentIndex signals only when the index changes, so the enabled state is applied here
    // explicitly.
    cmbDHCPChange();
}

}  // namespace zarvo
