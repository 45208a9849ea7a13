// The Linnet form's key-number exchange against an in-memory printer: the
// frames of the reads and of Set with their access bytes, the stop position
// on the wire, the guards, and keys that never answered not being written.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "catalogue/ModelNames.h"
#include "core/AppGlobals.h"
#include "core/Clock.h"
#include "parameters/LinnetSettings.h"
#include "protocol/KeyValueProtocol.h"
#include "sim/FaultPlan.h"
#include "sim/SimulatedPrinter.h"
#include "tests/protocol/SimTransport.h"

namespace zarvo {
namespace {

using namespace std::string_literals;
using F = LinnetField;
const std::string P = "\x1B\x1C\x26\x20\x56\x31\x20"s;

const std::map<std::string, std::string> kTexts = {
    {"_Err_ReadData", "read failed"},
    {"_Err_ParaSet", "set failed"},
    {"Lang_All_00010011_11", "reading {0} failed"},
    {"Lang_All_00010013_11", "setting {0} failed"},
    {"msgSRP", "restarting"},
    {"FormParaSet_Linnet_lblCutter", "Cutter:"},
    {"FormParaSet_Linnet_lblRepeatPrint", "Reprint:"},
};
std::string text(const std::string& key) {
    auto it = kTexts.find(key);
    return it == kTexts.end() ? std::string() : it->second;
}

sim::PrinterProfile profile(const std::string& setup) {
    std::string error;
    auto parsed = sim::PrinterSetup::parse(setup, &error);
    EXPECT_TRUE(parsed) << error;
    return parsed ? parsed->profile : sim::PrinterProfile{};
}

struct Bench {
    explicit Bench(const std::string& setup, std::string model = models::kZM120L,
                   std::map<std::string, int> permissions = {}, std::uint8_t mode = 0)
        : printer(profile(setup)) {
        globals.PrtDefName = globals.PrtBasName = std::move(model);
        globals.Permissions = std::move(permissions);
        globals.KeyAccessMode = mode;
        settings.emplace(globals, text);
    }
    // "get 203/1@1", "set 208=0C 00@0": each frame with its access byte.
    std::vector<std::string> frames(std::size_t from = 0) {
        std::vector<std::string> out;
        const auto all = printer.keyFrames();
        for (std::size_t i = from; i < all.size(); ++i) {
            const auto& f = all[i];
            std::string line = f.set ? "set " + std::to_string(f.key) + "=" + sim::HexBytes(f.value)
                                     : "get " + std::to_string(f.key) + "/" + std::to_string(f.size);
            out.push_back(line + "@" + std::to_string(f.accessMode));
        }
        return out;
    }
    std::vector<std::string> messages(const LinnetSettings::Outcome& o) {
        std::vector<std::string> out;
        for (const auto& m : o.messages) out.push_back((m.kind == FormMessage::Kind::Info ? "i:" : "e:") + m.text);
        return out;
    }
    std::string stored(std::uint16_t key) { return sim::HexBytes(printer.keyValue(key)); }

    ManualClock clock;
    sim::SimulatedPrinter printer;
    test::SimTransport transport{printer, clock};
    KeyValueProtocol kv{transport, clock};
    AppGlobals globals;
    std::optional<LinnetSettings> settings;
};

using Strings = std::vector<std::string>;

}  // namespace

// 1. The reads in order, zone byte 1 except where the key access mode
//    travels (236, 206, 416); Set in the same order, the guarded writes
//    with the mode; then reset_printer and the restart notice.
TEST(LinnetSettings, ReadAndSetTrafficWithPerKeyAccessBytes) {
    Bench b("linnet");  // factory mode: the mode byte is 0, so it shows
    const auto read = b.settings->Read(b.kv);
    EXPECT_TRUE(read.ok);
    EXPECT_TRUE(read.messages.empty());
    EXPECT_EQ(b.frames(), (Strings{"get 203/1@1", "get 202/1@1", "get 108/1@1", "get 404/1@1", "get 414/1@1",
                                   "get 208/2@1", "get 236/1@0", "get 213/1@1", "get 206/1@0", "get 416/1@0"}));
    EXPECT_EQ(b.printer.received().substr(0, 19), P + "getkey\r\n\x01\xCB\x00\x01"s) << "density frame, exact";
    const LinnetControls shown = b.settings->shown();
    EXPECT_EQ(shown[LinnetIndex(F::Density)], 9);
    EXPECT_EQ(shown[LinnetIndex(F::Speed)], 3) << "item = value - 5";
    EXPECT_EQ(shown[LinnetIndex(F::StopPosition)], 12);
    EXPECT_EQ(shown[LinnetIndex(F::Reprint)], 1) << "value 0 is the second line";
    EXPECT_EQ(shown[LinnetIndex(F::AntiAdhesive)], 30);

    LinnetControls changed = shown;
    changed[LinnetIndex(F::Speed)] = 0;    // writes the number 5
    changed[LinnetIndex(F::Baud)] = 4;     // 115200
    changed[LinnetIndex(F::Reprint)] = 0;  // "1=" line
    changed[LinnetIndex(F::StopPosition)] = 20;
    const std::size_t before = b.printer.keyFrames().size();
    const std::size_t bytesBefore = b.printer.received().size();
    const auto set = b.settings->Set(b.kv, changed);
    EXPECT_TRUE(set.ok);
    EXPECT_TRUE(set.close);
    EXPECT_EQ(b.frames(before),
              (Strings{"set 203=09@1", "set 202=05@1", "set 108=04@1", "set 404=02@1", "set 414=01@1",
                       "set 208=14 00@1", "set 236=01@0", "set 213=01@0", "set 206=02@0", "set 416=1E@0"}));
    const std::string sent = b.printer.received().substr(bytesBefore);
    EXPECT_EQ(sent.substr(0, 20), P + "setkey\r\n\x01\xCB\x00\x01\x09"s);
    EXPECT_TRUE(sent.ends_with(P + "do \"reset_printer\"\r\n")) << sim::HexBytes(sent);
    EXPECT_EQ(b.messages(set), Strings{"i:restarting"});
    EXPECT_EQ(b.stored(202), "05");
}

// 2. The stop position: −1 travels as FF FE both ways for the signed
//    models, the raw model shows and writes the value unchanged, and the
//    edit's text is clamped to −99…99.
TEST(LinnetSettings, StopPositionOnTheWireAndItsClamp) {
    struct Wire {
        int n;
        bool raw;
        std::uint16_t wire;
        int shown;
    } wires[] = {{1, false, 0xFFFE, -1},  {2, false, 12, 12},       {3, false, 99, 99},
                 {4, false, 0xFF9C, -99}, {5, true, 0xFFFE, 65534}, {6, true, 12, 12}};
    for (const Wire& w : wires) {
        EXPECT_EQ(StopPositionShown(w.wire, w.raw), w.shown) << "row " << w.n;
        EXPECT_EQ(StopPositionWire(w.shown, w.raw), w.wire) << "row " << w.n;
    }
    struct Clamp {
        int n;
        const char* text;
        int value;
    } clamps[] = {{1, "", 0},       {2, "-", 0},   {3, "-1", -1}, {4, "100", 99},
                  {5, "-100", -99}, {6, "007", 7}, {7, "1-2", 0}, {8, "99999999999999", 99},
                  {9, " -5 ", -5},  {10, "--3", 0}};
    for (const Clamp& c : clamps) EXPECT_EQ(ClampStopPosition(c.text), c.value) << "row " << c.n;

    // Through the printer: a signed model that holds FF FE shows −1 and,
    // untouched, writes FF FE back; −5 entered travels as FF FA.
    Bench b("linnet", models::kZM418);
    b.printer.profile().keys[208].value = "\xFE\xFF"s;
    b.settings->Read(b.kv);
    EXPECT_EQ(b.settings->shown()[LinnetIndex(F::StopPosition)], -1);
    b.settings->Set(b.kv, b.settings->shown());
    EXPECT_EQ(b.stored(208), "FE FF");
    LinnetControls five = b.settings->shown();
    five[LinnetIndex(F::StopPosition)] = -5;
    b.settings->Set(b.kv, five);
    EXPECT_EQ(b.stored(208), "FA FF");
}

// 3. Which guarded keys a model reads: the cutter model all four; the other
//    Linnet model none, unless a permission switch turns one on.
TEST(LinnetSettings, GuardsByModelListsAndPermissions) {
    struct Row {
        int n;
        const char* model;
        std::map<std::string, int> permissions;
        Strings guarded;
    } rows[] = {
        {1, models::kZM120L, {}, {"get 236/1@1", "get 213/1@1", "get 206/1@1", "get 416/1@1"}},
        {2, models::kZM418, {}, {}},
        {3, models::kZM418, {{"0125000001", 1}}, {"get 236/1@1"}},
        {4, models::kZM418, {{"0121000001", 1}}, {"get 206/1@1"}},
        {5, models::kZM418, {{"0140000001", 1}}, {"get 416/1@1"}},
        {6, models::kZM418, {{"0125000001", 2}}, {}},
    };
    for (const Row& r : rows) {
        Bench b("linnet", r.model, r.permissions, 1);
        b.settings->Read(b.kv);
        const Strings all = b.frames();
        EXPECT_EQ(Strings(all.begin() + 6, all.end()), r.guarded) << "row " << r.n;
    }
}

// 4. A key that does not answer: a main read stops the reading with
//    "_Err_ReadData"; a guarded one names its field and the reading goes on.
//    Set writes no key whose read failed (and none after a failed main read).
TEST(LinnetSettings, UnreadKeysAreNotWritten) {
    {
        Bench b("linnet,nokey=404");
        const auto read = b.settings->Read(b.kv);
        EXPECT_FALSE(read.ok);
        EXPECT_EQ(b.messages(read), Strings{"e:read failed"});
        EXPECT_EQ(b.frames().size(), 4u) << "nothing after the failed step";
        const std::size_t before = b.printer.keyFrames().size();
        b.settings->Set(b.kv, b.settings->shown());
        EXPECT_EQ(b.frames(before), (Strings{"set 203=09@1", "set 202=08@1", "set 108=02@1"}));
        EXPECT_FALSE(b.printer.keyValue(404).size()) << "404 stays unknown";
    }
    {
        Bench b("linnet,nokey=213,nokey=416");
        const auto read = b.settings->Read(b.kv);
        EXPECT_EQ(b.messages(read), (Strings{"e:reading Cutter failed", "e:reading 防粘时间 failed"}));
        EXPECT_EQ(b.frames().size(), 10u) << "every guarded read was tried";
        const std::size_t before = b.printer.keyFrames().size();
        b.settings->Set(b.kv, b.settings->shown());
        const Strings sets = b.frames(before);
        EXPECT_EQ(Strings(sets.begin() + 6, sets.end()), (Strings{"set 236=00@0", "set 206=02@0"}));
    }
}

// 5. Failed writes: a guarded one names its field, skips the later guarded
//    writes and still restarts the printer; a main one stops everything.
TEST(LinnetSettings, FailedWrites) {
    {
        Bench b("linnet");
        b.settings->Read(b.kv);
        b.transport.failWrite = b.transport.writes + 7;  // the write of 236
        const std::size_t before = b.printer.keyFrames().size();
        const auto set = b.settings->Set(b.kv, b.settings->shown());
        EXPECT_EQ(b.messages(set), (Strings{"e:setting Reprint failed", "i:restarting"}));
        EXPECT_EQ(b.frames(before).size(), 6u) << "213, 206 and 416 skipped";
        EXPECT_EQ(b.printer.actions().back().name, "reset_printer");
        EXPECT_TRUE(set.close);
    }
    {
        Bench b("linnet");
        b.settings->Read(b.kv);
        b.transport.failWrite = b.transport.writes + 2;  // the write of 202
        const auto set = b.settings->Set(b.kv, b.settings->shown());
        EXPECT_EQ(b.messages(set), Strings{"e:set failed"});
        EXPECT_FALSE(set.close);
        EXPECT_TRUE(b.printer.actions().empty()) << "no restart";
    }
}

// 6. Values no item shows are written back as the printer sent them unless
//    the user picks an item.
TEST(LinnetSettings, UnshowableValuesGoBackUnchanged) {
    Bench b("linnet");
    b.printer.profile().keys[203].value = "\x28"s;  // density 40
    b.printer.profile().keys[202].value = "\x02"s;  // speed below the first item
    b.settings->Read(b.kv);
    EXPECT_EQ(b.settings->shown()[LinnetIndex(F::Density)], -1);
    EXPECT_EQ(b.settings->shown()[LinnetIndex(F::Speed)], -1);
    b.settings->Set(b.kv, b.settings->shown());
    EXPECT_EQ(b.stored(203), "28");
    EXPECT_EQ(b.stored(202), "02");
}

}  // namespace zarvo
