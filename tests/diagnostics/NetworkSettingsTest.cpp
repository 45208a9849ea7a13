// The Ethernet settings against in-memory printers: what opening reads and
// shows, what Set writes, the fields it refuses, failed writes, and the port
// opened once and closed after every exchange. Loopback addresses only.
#include <gtest/gtest.h>

#include "DiagnosticsBench.h"
#include "diagnostics/NetworkSettings.h"
#include "parameters/BlockCodec.h"

using namespace zarvo;
using zarvo::test::DiagnosticsBench;
using Journal = std::vector<std::string>;

namespace {

constexpr const char* kModel = "Zarvo ZL-420T";  // a model of the Ethernet list

// Builds one address row of four octet strings, first octet first. The strings are kept exactly as
// given, blanks and leading zeros included, so the tests exercise how NetworkSettings parses them.
AddressFields parts(const char* a, const char* b, const char* c, const char* d) { return {a, b, c, d}; }

// Fields as a window shows them before anything was read.
NetworkFields untouched() {
    NetworkFields f;
    // kDhcpNone means no DHCP item is selected. Read leaves it in place when the DHCP answer is
    // unknown, as in row 3 of the opening test.
    f.dhcpItem = kDhcpNone;
    // The placeholder letter differs per row (x, y, z), so a dump shows exactly which row a Read
    // replaced and which it left alone.
    f.rows = {parts("x", "x", "x", "x"), parts("y", "y", "y", "y"), parts("z", "z", "z", "z")};
    return f;
}

// Rows are always in the order IP, mask, gateway. That is the order in which Read asks for, and
// Set writes, eth_ip, eth_mask and eth_gateway.
NetworkFields shown(int dhcp, AddressFields ip, AddressFields mask, AddressFields gateway) {
    NetworkFields f;
    f.dhcpItem = dhcp;
    f.rows = {ip, mask, gateway};
    return f;
}

// Flattens the fields into one line, such as "<item> | 127 0 0 2 | 255 0 0 0 | 127 0 0 1", with
// the DHCP item as its number. A failed EXPECT_EQ on two dumps therefore prints every part of both
// sides.
std::string dump(const NetworkFields& f) {
    std::string out = std::to_string(f.dhcpItem);
    for (const AddressFields& row : f.rows) {
        out += " |";
        for (const std::string& p : row) out += " " + p;
    }
    return out;
}

// Records what one call did: the journal lines it added, how many connections the printer saw
// during it, and whether the port was closed when it returned.
struct Exchange {
    Journal journal;
    std::size_t connections = 0;
    bool closed = false;
};

template <typename F>
Exchange exchange(DiagnosticsBench& b, F&& run) {
    // Both counts are taken before run, so the result holds only this call's commands and
    // connections, not those of anything done earlier on the same bench.
    const std::size_t before = b.journalSize();
    const std::size_t connections = b.printer->connections();
    run();
    // portClosed is read once after run, so it reports the state the call left behind, not
    // anything in between.
    return {b.journalFrom(before), b.printer->connections() - connections, b.portClosed()};
}

}  // namespace

TEST(NetworkSettings, AddressAnswersAndOctets) {
    struct Row {
        int number;
        const char* answer;
        std::optional<AddressFields> fields;
    } answers[] = {
        {1, "127.0.0.2", parts("127", "0", "0", "2")},
        {2, "127.0.0.2\r\n", parts("127", "0", "0", "2")},
        {3, "127.0.0.9.", parts("127", "0", "0", "9")},
        {4, "127.0.0.1.77", parts("127", "0", "0", "1")},
        {5, "127.0.", std::nullopt},   // six characters or fewer: untouched
        {6, "127.0.0", std::nullopt},  // longer, but only three parts: untouched
        {7, "127001234", std::nullopt},
        {8, "", std::nullopt},
    };
    // The row number is streamed into the failure message so a failing table entry can be found.
    for (const Row& r : answers) EXPECT_EQ(AddressParts(r.answer), r.fields) << "row " << r.number;

    // OctetValue accepts a field only as decimal digits, optionally surrounded by blanks, with a
    // value from 0 to 255 and at most three digits. So "007" gives 7 but "0255" is refused
    // although its value fits. Signs, letters, inner blanks and an empty field all give nullopt.
    struct Octets {
        int number;
        const char* field;
        std::optional<int> value;
    } octets[] = {
        {1, "0", 0},
        {2, "255", 255},
        {3, "007", 7},
        {4, " 12 ", 12},
        {5, "256", std::nullopt},
        {6, "300", std::nullopt},
        {7, "", std::nullopt},
        {8, "1a", std::nullopt},
        {9, "-1", std::nullopt},
        {10, "0255", std::nullopt},
        {11, "1 2", std::nullopt},
    };
    for (const Octets& r : octets) EXPECT_EQ(OctetValue(r.field), r.value) << "row " << r.number;
}

// Each row builds a fresh bench from its setup string. A printer set up with silent=1 gives no
// usable answer, so all four rows stay as placeholders, yet Read still returns true.
TEST(NetworkSettings, OpeningReadsTheFourSettingsOfAListedModel) {
    // The four getval commands are sent in this order on every opening, whatever the printer
    // answers.
    const Journal reads = {"getval eth_dhcp", "getval eth_ip", "getval eth_mask", "getval eth_gateway"};
    struct Row {
        int number;
        const char* setup;
        NetworkFields fields;
    } rows[] = {
        {1, "tspl-flavour1",
         shown(kDhcpOn, parts("127", "0", "0", "2"), parts("255", "0", "0", "0"), parts("127", "0", "0", "1"))},
        {2, "tspl-flavour1,set.eth_dhcp=off,set.eth_ip=127.0.0.9,set.eth_gateway=127.0.0.254",
         shown(kDhcpOff, parts("127", "0", "0", "9"), parts("255", "0", "0", "0"), parts("127", "0", "0", "254"))},
        // An unknown DHCP answer and short or incomplete addresses change nothing.
        {3, "tspl-flavour1,set.eth_dhcp=auto,set.eth_ip=127.0.,set.eth_mask=255.0.0",
         shown(kDhcpNone, parts("x", "x", "x", "x"), parts("y", "y", "y", "y"), parts("127", "0", "0", "1"))},
        {4, "tspl-flavour1,silent=1", untouched()},
    };
    for (const Row& r : rows) {
        DiagnosticsBench b(kModel, r.setup);
        NetworkSettings net(b.diagnostics());
        // The fields start as placeholders, so any row Read does not replace keeps its letters and
        // the expected value can say so.
        NetworkFields fields = untouched();
        bool opened = false;
        // Read's return value only tells whether the port opened. It stays true when answers are
        // unknown or missing.
        const Exchange e = exchange(b, [&] { opened = net.Read(fields); });
        EXPECT_TRUE(opened) << "row " << r.number;
        EXPECT_EQ(dump(fields), dump(r.fields)) << "row " << r.number;
        EXPECT_EQ(e.journal, reads) << "row " << r.number;
        // All four reads share one connection, the port is closed afterwards, and unusable answers
        // never raise a message box.
        EXPECT_EQ(e.connections, 1u) << "row " << r.number;
        EXPECT_TRUE(e.closed) << "row " << r.number;
        EXPECT_TRUE(b.f.ui.boxes.empty()) << "row " << r.number;
    }
}

// The first bench uses a model outside the Ethernet list. Read still opens and closes the port
// once but sends nothing and changes no field. Set returns NotListed without connecting at all.
TEST(NetworkSettings, UnlistedModelAndClosedPortReadAndWriteNothing) {
    const NetworkFields fields =
        shown(kDhcpOff, parts("127", "0", "0", "5"), parts("255", "0", "0", "0"), parts("127", "0", "0", "1"));
    {
        DiagnosticsBench b("Zarvo ZL-430Z", "tspl-flavour1");
        NetworkSettings net(b.diagnostics());
        // flags().dhcp is false for a model that is not listed.
        EXPECT_FALSE(net.flags().dhcp);
        NetworkFields read = untouched();
        const Exchange opening = exchange(b, [&] { EXPECT_TRUE(net.Read(read)); });
        EXPECT_EQ(opening.journal, Journal{});
        EXPECT_EQ(opening.connections, 1u) << "the port is still opened and closed";
        EXPECT_TRUE(opening.closed);
        EXPECT_EQ(dump(read), dump(untouched()));
        const Exchange set = exchange(b, [&] { EXPECT_EQ(net.Set(fields), NetworkSetResult::NotListed); });
        EXPECT_EQ(set.connections, 0u);
        EXPECT_TRUE(b.f.ui.boxes.empty());
    }
    DiagnosticsBench b(kModel, "tspl-flavour1");
    // Opening this port fails with code 2, and the code reappears in the error text.
    b.f.printers->failOpen(DiagnosticsBench::kPort, 2);
    NetworkSettings net(b.diagnostics());
    NetworkFields read = untouched();
    // Read and Set each try to open the port and each shows its own box. That gives two boxes and
    // an empty journal.
    EXPECT_FALSE(net.Read(read));
    EXPECT_EQ(net.Set(fields), NetworkSetResult::NotOpened);
    EXPECT_EQ(dump(read), dump(untouched()));
    EXPECT_EQ(b.journalSize(), 0u);
    ASSERT_EQ(b.f.ui.boxes.size(), 2u);
    // rfind with position 0 checks only that the text starts with the port-open failure message
    // and its code, so further text may follow.
    EXPECT_EQ(b.f.ui.boxes[0].text.rfind("打开端口失败:2", 0), 0u) << b.f.ui.boxes[0].text;
    EXPECT_TRUE(b.portClosed());
}

// Each address is written as numbers with an extra dot after the fourth octet, e.g. "setval
// eth_ip=127.0.0.5.". With DHCP on, or no item selected, the IP row is not sent, and with no item
// selected eth_dhcp is left out too. A row with an empty or blank part is skipped, not refused.
TEST(NetworkSettings, SetWritesTheRowsTheFieldsAllow) {
    const AddressFields ip = parts("127", "0", "0", "5"), mask = parts("255", "255", "0", "0"),
                        gateway = parts("127", "0", "0", "254");
    struct Row {
        int number;
        const char* what;
        NetworkFields fields;
        Journal journal;
    } rows[] = {
        {1,
         "ON: the IP row is not sent",
         shown(kDhcpOn, ip, mask, gateway),
         {"setval eth_dhcp=on", "setval eth_mask=255.255.0.0.", "setval eth_gateway=127.0.0.254."}},
        {2,
         "OFF: every row",
         shown(kDhcpOff, ip, mask, gateway),
         {"setval eth_dhcp=off", "setval eth_ip=127.0.0.5.", "setval eth_mask=255.255.0.0.",
          "setval eth_gateway=127.0.0.254."}},
        {3,
         "an empty field skips its row",
         shown(kDhcpOff, parts("127", "0", "", "5"), mask, parts("127", " ", "0", "1")),
         {"setval eth_dhcp=off", "setval eth_mask=255.255.0.0."}},
        {4,
         "blanks around a part, leading zeros",
         shown(kDhcpOff, parts(" 127", "000", "0 ", "05"), mask, gateway),
         {"setval eth_dhcp=off", "setval eth_ip=127.0.0.5.", "setval eth_mask=255.255.0.0.",
          "setval eth_gateway=127.0.0.254."}},
        {5,
         "nothing selected: no DHCP, no IP",
         shown(kDhcpNone, ip, mask, gateway),
         {"setval eth_mask=255.255.0.0.", "setval eth_gateway=127.0.0.254."}},
    };
    for (const Row& r : rows) {
        DiagnosticsBench b(kModel, "tspl-flavour1");
        NetworkSettings net(b.diagnostics());
        NetworkSetResult result{};
        const Exchange e = exchange(b, [&] { result = net.Set(r.fields); });
        EXPECT_EQ(result, NetworkSetResult::Done) << "row " << r.number << ": " << r.what;
        EXPECT_EQ(e.journal, r.journal) << "row " << r.number << ": " << r.what;
        EXPECT_EQ(e.connections, 1u) << "row " << r.number;
        EXPECT_TRUE(e.closed) << "row " << r.number;
        EXPECT_TRUE(b.f.ui.boxes.empty()) << "success shows nothing, row " << r.number;
    }

    // The next opening reads what Set wrote.
    DiagnosticsBench b(kModel, "tspl-flavour1");
    NetworkSettings net(b.diagnostics());
    ASSERT_EQ(net.Set(shown(kDhcpOff, ip, mask, gateway)), NetworkSetResult::Done);
    NetworkFields read = untouched();
    ASSERT_TRUE(net.Read(read));
    EXPECT_EQ(dump(read), dump(shown(kDhcpOff, ip, mask, gateway)));
}

// Set checks only the rows it would send, in the order IP, mask, gateway, and stops at the first
// bad part. The error box names the row, the 1-based part number and the quoted field. Row 5
// succeeds because, with DHCP on, the out-of-range IP is never looked at.
TEST(NetworkSettings, FieldOutsideZeroTo255IsRefusedBeforeAnythingIsSent) {
    const AddressFields ip = parts("127", "0", "0", "5"), mask = parts("255", "0", "0", "0"),
                        gateway = parts("127", "0", "0", "1");
    struct Row {
        int number;
        NetworkFields fields;
        const char* message;  // nullptr: nothing refused
    } rows[] = {
        {1, shown(kDhcpOff, parts("127", "0", "0", "300"), mask, gateway),
         "IP地址第4段（“300”）不是0到255之间的数字。"},
        {2, shown(kDhcpOn, ip, parts("255", "256", "0", "0"), gateway), "子网掩码第2段（“256”）不是0到255之间的数字。"},
        {3, shown(kDhcpOn, ip, mask, parts("1x", "0", "0", "1")), "默认网关第1段（“1x”）不是0到255之间的数字。"},
        // The first bad field counts; the IP row is not checked while it is not sent.
        {4, shown(kDhcpOn, parts("999", "0", "0", "1"), mask, parts("127", "0", "0", "-1")),
         "默认网关第4段（“-1”）不是0到255之间的数字。"},
        {5, shown(kDhcpOn, parts("999", "0", "0", "1"), mask, gateway), nullptr},
    };
    for (const Row& r : rows) {
        DiagnosticsBench b(kModel, "tspl-flavour1");
        NetworkSettings net(b.diagnostics());
        NetworkSetResult result{};
        const Exchange e = exchange(b, [&] { result = net.Set(r.fields); });
        // Rows without a message check only that Set succeeded; their journal and boxes are not
        // examined.
        if (!r.message) {
            EXPECT_EQ(result, NetworkSetResult::Done) << "row " << r.number;
            continue;
        }
        EXPECT_EQ(result, NetworkSetResult::Refused) << "row " << r.number;
        // The refusal happens before the port is opened, so neither a connection nor a journal
        // line appears.
        EXPECT_EQ(e.connections, 0u) << "row " << r.number << ": the port is not even opened";
        EXPECT_EQ(e.journal, Journal{}) << "row " << r.number;
        ASSERT_EQ(b.f.ui.boxes.size(), 1u) << "row " << r.number;
        EXPECT_EQ(b.f.ui.boxes[0].icon, MsgIcon::Error) << "row " << r.number;
        EXPECT_EQ(b.f.ui.boxes[0].text, r.message) << "row " << r.number;
    }
}

// The drop setting makes the printer's connection break after that many bytes. In row 1 the break
// falls inside the first command, so nothing is journalled. In row 2 it falls 5 bytes past the
// first command's length, so only the eth_dhcp write completes. After a failed write Set sends
// nothing more, shows one error box and still closes the port.
TEST(NetworkSettings, FailedWriteShowsTheSetErrorAndSendsNoMore) {
    const NetworkFields fields =
        shown(kDhcpOff, parts("127", "0", "0", "5"), parts("255", "0", "0", "0"), parts("127", "0", "0", "1"));
    DiagnosticsBench probe(kModel, "tspl-flavour1");
    // The probe bench is used only to measure the encoded length of the eth_dhcp=off command. This
    // keeps dropAfter correct if the key/value framing of the command changes.
    const std::size_t dhcpCommand = probe.ctx.keyValue.SetValCommand("eth_dhcp", "off").size();
    struct Row {
        int number;
        std::size_t dropAfter;
        Journal journal;
    } rows[] = {
        {1, 5, {}},                                     // the first write breaks off
        {2, dhcpCommand + 5, {"setval eth_dhcp=off"}},  // the second one does
    };
    for (const Row& r : rows) {
        DiagnosticsBench b(kModel, "tspl-flavour1,drop=" + std::to_string(r.dropAfter));
        NetworkSettings net(b.diagnostics());
        NetworkSetResult result{};
        const Exchange e = exchange(b, [&] { result = net.Set(fields); });
        EXPECT_EQ(result, NetworkSetResult::Failed) << "row " << r.number;
        EXPECT_EQ(e.journal, r.journal) << "row " << r.number;
        ASSERT_EQ(b.f.ui.boxes.size(), 1u) << "row " << r.number;
        EXPECT_EQ(b.f.ui.boxes[0].icon, MsgIcon::Error) << "row " << r.number;
        EXPECT_EQ(b.f.ui.boxes[0].text, "参数设置失败") << "row " << r.number;
        EXPECT_TRUE(e.closed) << "row " << r.number;
    }
}
