// The network settings window on the offscreen platform, controls found by
// their component names; loopback addresses only.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "diagnostics/DiagnosticsBench.h"
#include "diagnostics/ui/TFormNet.h"
#include "support/ui/Screenshot.h"
#include "support/ui/WidgetTests.h"

using namespace zarvo;
using zarvo::test::child;
using zarvo::test::DiagnosticsBench;
using zarvo::test::spinUntil;
using Journal = std::vector<std::string>;

namespace {

// Row 0 is the IP address, row 1 the subnet mask, row 2 the gateway; the part number 1..4 is
// appended, so row 1 part 2 is "txtSubnet2".
constexpr const char* kRowFields[] = {"txtIP", "txtSubnet", "txtGateway"};

QLineEdit* field(QWidget& w, int row, int part) {
    const std::string name = kRowFields[row] + std::to_string(part);
    return child<QLineEdit>(w, name.c_str());
}

std::string row(QWidget& w, int r) {
    std::string out;
    for (int part = 1; part <= 4; ++part) out += (part > 1 ? "." : "") + field(w, r, part)->text().toStdString();
    return out;
}

void setRow(QWidget& w, int r, const std::array<const char*, 4>& parts) {
    for (int part = 1; part <= 4; ++part) field(w, r, part)->setText(parts[static_cast<std::size_t>(part - 1)]);
}

// True only when all four parts of the row are enabled.
bool rowEnabled(QWidget& w, int r) {
    bool all = true;
    for (int part = 1; part <= 4; ++part) all = all && field(w, r, part)->isEnabled();
    return all;
}

std::string label(QWidget& w, const char* name) { return child<QLabel>(w, name)->text().toStdString(); }

}  // namespace

TEST(NetworkWindow, ShowsWhatWasReadAndSetsWhatIsShown) {
    struct Row {
        const char* language;
        const char* title;
        const char* dhcp;
        const char* ip;
        const char* mask;
        const char* gateway;
        const char* set;
        const char* close;
    } rows[] = {
        {"-CN", "以太网设置", "自动获取IP：", "IP地址：", "子网掩码：", "默认网关：", "设置", "关闭"},
        {"-EN", "Ethernet settings",
         "Obtain IP automatically:", "IP address:", "Subnet mask:", "Default gateway:", "Set", "Close"},
    };
    for (const Row& r : rows) {
        // The argument list carries the language, so each row starts the window in that language.
        DiagnosticsBench b("Zarvo ZL-420T", "tspl-flavour1", {}, {"p", r.language});
        TFormNet w(b.ctx);
        EXPECT_TRUE(w.isModal());
        w.show();
        // The window reads the printer on opening, and the values are checked only once that read
        // ends.
        ASSERT_TRUE(spinUntil([&] { return !w.busy(); })) << r.language;
        EXPECT_EQ(w.windowTitle().toStdString(), r.title);
        EXPECT_EQ(label(w, "lblDHCP"), r.dhcp);
        EXPECT_EQ(label(w, "lblIPAddress"), r.ip);
        EXPECT_EQ(label(w, "lblSubnet"), r.mask);
        EXPECT_EQ(label(w, "lblDefautGateway"), r.gateway);
        EXPECT_EQ(child<QPushButton>(w, "btnSet")->text().toStdString(), r.set);
        EXPECT_EQ(child<QPushButton>(w, "btnClose")->text().toStdString(), r.close);

        auto* dhcp = child<QComboBox>(w, "cmbDHCP");
        EXPECT_EQ(dhcp->count(), 2);
        EXPECT_EQ(dhcp->currentText().toStdString(), "ON");
        EXPECT_EQ(row(w, 0), "127.0.0.2");
        EXPECT_EQ(row(w, 1), "255.0.0.0");
        EXPECT_EQ(row(w, 2), "127.0.0.1");
        // The address fields follow the DHCP choice.
        for (int r2 = 0; r2 < 3; ++r2) EXPECT_FALSE(rowEnabled(w, r2)) << r2;
        test::SaveScreenshot(w, std::string("network-settings") + r.language);
        // Index 1 turns DHCP off, which the journal records as eth_dhcp=off and which enables
        // every address row.
        dhcp->setCurrentIndex(1);
        for (int r2 = 0; r2 < 3; ++r2) EXPECT_TRUE(rowEnabled(w, r2)) << r2;
        setRow(w, 0, {"127", "0", "0", "7"});
        setRow(w, 2, {"127", "0", "0", "254"});
        const std::size_t before = b.journalSize();
        child<QPushButton>(w, "btnSet")->click();
        // The set runs in the background, so the window is busy right after the click.
        EXPECT_TRUE(w.busy());
        ASSERT_TRUE(spinUntil([&] { return !w.busy(); }));
        // Four commands in this order: DHCP, address, mask, gateway; the unchanged mask is sent
        // too.
        EXPECT_EQ(b.journalFrom(before), (Journal{"setval eth_dhcp=off", "setval eth_ip=127.0.0.7.",
                                                  "setval eth_mask=255.0.0.0.", "setval eth_gateway=127.0.0.254."}));
        EXPECT_TRUE(b.f.ui.boxes.empty()) << "success shows nothing";
        EXPECT_TRUE(w.isVisible()) << "the window stays open";
        EXPECT_TRUE(b.portClosed());
    }
}

TEST(NetworkWindow, RefusedFieldIsNamedAndNothingIsSent) {
    DiagnosticsBench b("Zarvo ZL-420T", "tspl-flavour1");
    TFormNet w(b.ctx);
    w.show();
    ASSERT_TRUE(spinUntil([&] { return !w.busy(); }));
    child<QComboBox>(w, "cmbDHCP")->setCurrentIndex(1);
    // Part 2 of the mask is out of range, so the set must be refused before anything is written.
    setRow(w, 1, {"255", "300", "0", "0"});
    const std::size_t before = b.journalSize();
    child<QPushButton>(w, "btnSet")->click();
    ASSERT_TRUE(spinUntil([&] { return !w.busy(); }));
    EXPECT_EQ(b.journalFrom(before), Journal{});
    ASSERT_EQ(b.f.ui.boxes.size(), 1u);
    // The box names the field, the part and the refused text.
    EXPECT_EQ(b.f.ui.boxes[0].text, "子网掩码第2段（“300”）不是0到255之间的数字。");
    EXPECT_EQ(w.focusWidget(), field(w, 1, 2)) << "the caret goes to the refused field";
}

TEST(NetworkWindow, ClosingWhileReadingClosesOnceTheReadHasEnded) {
    DiagnosticsBench b("Zarvo ZL-420T", "tspl-flavour1,silent=1");
    TFormNet w(b.ctx);
    w.show();
    // The read has started; its ending reaches the window only through the event loop.
    ASSERT_TRUE(w.busy());
    EXPECT_FALSE(child<QPushButton>(w, "btnSet")->isEnabled());
    EXPECT_FALSE(child<QComboBox>(w, "cmbDHCP")->isEnabled());
    child<QPushButton>(w, "btnClose")->click();
    // The window stays open while the read runs and closes by itself once it has ended.
    EXPECT_TRUE(w.isVisible()) << "the read goes on";
    ASSERT_TRUE(spinUntil([&] { return !w.isVisible(); }));
    EXPECT_FALSE(w.busy());
    // The journal holds every read the window makes on opening, four in all, though the printer
    // answers none.
    EXPECT_EQ(b.journalSize(), 4u) << "every read was made";
    EXPECT_TRUE(b.portClosed());
}
