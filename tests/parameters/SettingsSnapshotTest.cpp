/*
 * Tests settings snapshots end to end against in-memory printers. A factory reset from the main
 * window stores a snapshot, and that snapshot is loaded, restored and taken again to show the
 * printer gets back what it held. Damaged files, and snapshots of another model or form, are
 * refused without sending a byte. A reset that cannot keep a snapshot asks the user first. The
 * helpers that compare snapshots, name their folders and list stored files are checked on their
 * own. Desk starts the main window with one printer attached, and Kept reads what that printer
 * holds so before and after can be compared.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

#include "core/TextFiles.h"
#include "parameters/BlockLayouts.h"
#include "parameters/SettingsSnapshot.h"
#include "printers/MainWindowLogic.h"
#include "sim/PrinterProfile.h"
#include "sim/SimulatedPrinter.h"
#include "support/AppFixture.h"
#include "support/StartedMainWindow.h"

using namespace zarvo;
using zarvo::test::AppFixture;

namespace {

// The port string under which the simulated printer is attached and which the printer list names,
// so the main window finds that printer.
constexpr const char* kPort = "NET,127.0.0.98:9100";

// The main window's logic with one in-memory printer selected.
struct Desk {
    // The printer is attached and written into the printer list inside the callback handed to the
    // started window, so it is in place while the window starts.
    Desk(AppFixture& f, const sim::PrinterProfile& profile)
        : window(f, {"p"},
                 [&](AppContext&) {
                     printer = f.printers->attach(kPort, std::make_shared<sim::SimulatedPrinter>(profile));
                     f.env.write("files/PrinterList.txt", profile.model + "|NET|" + kPort + "||\r\n");
                 }),
          ctx(window.ctx),
          functions(window.logic.functions()) {}
    // The parameter button's choice of form, the port closed again.
    ParameterForm form() {
        // When the step yields no choice, Curlew is returned; ClosePort runs whatever the step
        // returned.
        const auto choice = functions.ParameterSettingStep();
        functions.ClosePort();
        return choice ? choice->form : ParameterForm::Curlew;
    }
    // Lists the snapshots stored for this printer's identity under the context's snapshots root.
    std::vector<SnapshotListEntry> snapshots() { return ListSnapshots(SnapshotsRootOf(ctx), PrinterIdentity(ctx)); }

    // Declared before window: members are built in order, so this pointer already exists when the
    // window's start-up callback assigns it, and ctx and functions can refer to the finished
    // window.
    std::shared_ptr<sim::SimulatedPrinter> printer;
    test::StartedMainWindow window;
    AppContext& ctx;
    FunctionRunner& functions;
};

// What the printer keeps: its named settings (secrets left out), keys and block.
struct Kept {
    std::map<std::string, std::string> settings;
    std::map<std::uint16_t, std::string> keys;
    std::array<std::uint8_t, 256> block{};
    // The defaulted == compares all three parts, so a difference in any one of them makes two Kept
    // unequal.
    bool operator==(const Kept&) const = default;
};
// Holds the printer's lock while reading its profile. Key 0x69 is skipped as well, so it never
// counts when before and after are compared.
Kept kept(sim::SimulatedPrinter& p) {
    auto lock = p.lock();
    Kept k;
    for (const auto& [name, value] : p.profile().settings)
        if (name != "bt_pwd") k.settings[name] = value;
    // A key's value as the printer answers it: padded to its width.
    for (const auto& [key, setting] : p.profile().keys) {
        std::string value = setting.value;
        // A shorter value gets trailing '\0' bytes, e.g. "A" with width 3 becomes "A\0\0"; a
        // longer value stays as it is.
        if (value.size() < setting.width) value.resize(setting.width, '\0');
        if (key != 0x69) k.keys[key] = value;
    }
    k.block = p.profile().parameterBlock;
    return k;
}

// A missing profile fails the test, but a default profile is still returned so the caller can go
// on.
sim::PrinterProfile profile(const char* name) {
    auto p = sim::PrinterProfile::named(name);
    EXPECT_TRUE(p) << name;
    return p.value_or(sim::PrinterProfile{});
}

// A block field's byte changed, the sum sealed again.
void changeBlockField(sim::PrinterProfile& p, const char* form, std::size_t field) {
    const BlockField& f = FindBlockFormLayout(form)->fields.at(field);
    // XOR with 0x01 flips the lowest bit, e.g. 0x00 becomes 0x01, so the field always differs from
    // its factory byte. Resealing keeps the block's sum matching that change.
    p.parameterBlock[f.offset] ^= 0x01;
    sim::SealSimBlock(p.parameterBlock);
}

}  // namespace

// A factory reset keeps a snapshot first; written back, the printer holds
// what it held before the reset. Each printer starts with settings other
// than its factory ones, so the reset really changes something.
TEST(SettingsSnapshot, FactoryResetThenRestoreGivesBackTheSettings) {
    // Each row names a simulated profile, a change away from its factory state, and the snapshot
    // kind the reset must store.
    struct Row {
        int number;
        const char* name;
        const char* profile;
        std::function<void(sim::PrinterProfile&)> change;  // away from the factory settings
        SnapshotKind kind;
    } rows[] = {
        {1, "key/value, text commands", "kestrel",
         [](sim::PrinterProfile& p) {
             p.settings["density"] = "12";
             // Values in the form's own spelling: the form writes its items.
             p.settings["speed"] = "2";
             p.settings["tph_model"] = "kyocera";
             p.settings["bt_name"] = "Shop-7";
             p.settings["bt_pwd"] = "9876";
         },
         SnapshotKind::KeyValue},
        {2, "key/value, key numbers", "kestrel-flavour2",
         [](sim::PrinterProfile& p) {
             p.keys[0xCB].value = std::string(1, '\x0C');
             p.keys[0xCA].value = std::string(1, '\x03');
         },
         SnapshotKind::KeyValue},
        {3, "reduced key/value form", "plover",
         [](sim::PrinterProfile& p) {
             p.settings["density"] = "3";
             p.settings["bt_name"] = "Shop-7";
         },
         SnapshotKind::KeyValue},
        {4, "parameter block only", "godwit", [](sim::PrinterProfile& p) { changeBlockField(p, "Godwit", 0); },
         SnapshotKind::Block},
    };
    // Each row gets its own fixture and window, so snapshots and printer state from one row never
    // reach the next.
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << "row " << r.number << " (" << r.name << ")");
        AppFixture f;
        sim::PrinterProfile factory = profile(r.profile);
        Desk d(f, factory);
        {
            // The change is made under the printer's lock, the same lock kept() reads under.
            auto lock = d.printer->lock();
            r.change(d.printer->profile());
        }
        // Taken after the change, so it is what the reset must undo and the restore must bring
        // back.
        const Kept before = kept(*d.printer);

        d.functions.RunCommandButton("btnFactorySetting");
        EXPECT_NE(kept(*d.printer), before) << "the reset changed nothing";
        const auto list = d.snapshots();
        // The reset leaves exactly one snapshot for this printer, and the shown message names its
        // path.
        ASSERT_EQ(list.size(), 1u);
        EXPECT_TRUE(f.ui.shown(replaceAll(d.ctx.Text("Snapshot_MsgStored"), "{0}", list[0].path.string())))
            << testing::PrintToString(f.ui.texts());
        // Only row 1 sets bt_pwd to 9876; its absence from the file shows the password is not
        // written.
        EXPECT_EQ(readWholeFile(list[0].path)->find("9876"), std::string::npos) << "a password in the file";

        // Loaded back from disk, so what is restored is exactly what the file holds.
        const SnapshotLoaded loaded = LoadSnapshot(list[0].path, {});
        ASSERT_TRUE(loaded.snapshot) << loaded.error;
        EXPECT_EQ(loaded.snapshot->kind, r.kind);
        EXPECT_EQ(loaded.snapshot->model, factory.model);
        // The form comes from the same step the parameter button uses, so the restore writes
        // through the form that printer gets.
        const ParameterForm form = d.form();
        const SnapshotRestored restored = RestoreSnapshot(d.ctx, form, *loaded.snapshot);
        // On failure, the last message, if there is one, says why.
        ASSERT_TRUE(restored.ok) << (restored.messages.empty() ? "" : restored.messages.back().text);
        const Kept after = kept(*d.printer);
        EXPECT_EQ(after.settings, before.settings);
        EXPECT_EQ(after.keys, before.keys);
        EXPECT_EQ(after.block, before.block);

        // A fresh snapshot taken after the restore must match the stored one value for value;
        // CompareSnapshots then reports no changes.
        const SnapshotTaken again = TakeSnapshot(d.ctx, form);
        ASSERT_EQ(again.status, SnapshotTaken::Status::Taken) << again.error;
        EXPECT_EQ(CompareSnapshots(*loaded.snapshot, again.snapshot), std::vector<SnapshotChange>{});
    }
}

// A damaged snapshot, or one of another model or form, sends nothing.
TEST(SettingsSnapshot, DamagedOrForeignSnapshotsAreRefusedAndNothingIsSent) {
    AppFixture f;
    Desk d(f, profile("godwit"));
    const ParameterForm form = d.form();
    // One good snapshot taken through the block form is the base to which every damage is applied.
    const SnapshotTaken taken = TakeSnapshot(d.ctx, form);
    ASSERT_EQ(taken.status, SnapshotTaken::Status::Taken) << taken.error;
    const std::string good = SnapshotFileText(taken.snapshot);
    // Every damaged copy is written to this one file, and each load error must name it.
    const std::filesystem::path file = d.ctx.env.localAppData / "one.block";

    struct Damage {
        int number;
        const char* name;
        std::function<std::string(std::string)> change;
    } damages[] = {
        {1, "cut short", [](std::string s) { return s.substr(0, s.size() - 10); }},
        {2, "a block byte changed",
         [](std::string s) {
             // Toggles bit 0x40 of the byte 20 characters from the end, leaving the length
             // unchanged.
             s[s.size() - 20] ^= 0x40;
             return s;
         }},
        {3, "no head", [](std::string s) { return s.substr(s.find("\n\n") + 2); }},
        {4, "unknown kind", [](std::string s) { return replaceAll(s, "kind=block", "kind=other"); }},
        {5, "empty", [](std::string) { return std::string(); }},
    };
    for (const Damage& dmg : damages) {
        ASSERT_TRUE(writeFileAtomic(file, dmg.change(good)));
        const SnapshotLoaded loaded = LoadSnapshot(file, {});
        EXPECT_FALSE(loaded.snapshot) << "damage " << dmg.number << " (" << dmg.name << ")";
        EXPECT_NE(loaded.error.find("one.block"), std::string::npos) << "damage " << dmg.number << ": " << loaded.error;
    }

    // Bytes the printer has received so far; the refused restores below must add none.
    const std::size_t sent = d.printer->received().size();
    SettingsSnapshot otherModel = taken.snapshot;
    otherModel.model = "Zarvo ZL-999";
    SettingsSnapshot otherForm = taken.snapshot;
    otherForm.form = "Thrush";
    // Each copy differs from the taken snapshot in one field only, model or form, and each must be
    // refused with a single error message.
    for (const SettingsSnapshot* s : {&otherModel, &otherForm}) {
        const SnapshotRestored r = RestoreSnapshot(d.ctx, form, *s);
        EXPECT_FALSE(r.ok);
        ASSERT_EQ(r.messages.size(), 1u);
        EXPECT_EQ(r.messages[0].kind, FormMessage::Kind::Error);
    }
    EXPECT_EQ(d.printer->received().size(), sent) << "bytes sent for a refused snapshot";
}

// When no snapshot can be kept the user decides; "no" sends no reset.
TEST(SettingsSnapshot, WithoutASnapshotTheResetAsksAndNoSendsNothing) {
    // Each row spoils the snapshot a different way, and each row is run with both answers to the
    // follow-up question.
    struct Row {
        int number;
        const char* name;
        std::function<void(Desk&)> spoil;
    } rows[] = {
        {1, "the snapshots folder cannot be made",
         [](Desk& d) {
             // The parent is made first so that a plain file can take the snapshots folder's own
             // path, which makes creating that folder fail.
             std::filesystem::create_directories(SnapshotsRootOf(d.ctx).parent_path());
             ASSERT_TRUE(writeFileAtomic(SnapshotsRootOf(d.ctx), "a file where the folder goes"));
         }},
        {2, "the printer does not answer the read",
         [](Desk& d) {
             auto lock = d.printer->lock();
             // A silent printer gives no answer, so reading its settings for the snapshot fails.
             d.printer->faults().silent = true;
         }},
    };
    for (const Row& r : rows) {
        for (const MsgAnswer answer : {MsgAnswer::Cancel, MsgAnswer::Ok}) {
            SCOPED_TRACE(testing::Message() << "row " << r.number << " (" << r.name << "), answer "
                                            << (answer == MsgAnswer::Ok ? "go on" : "stop"));
            AppFixture f;
            sim::PrinterProfile p = profile("kestrel");
            Desk d(f, p);
            {
                auto lock = d.printer->lock();
                d.printer->profile().settings["density"] = "12";
            }
            r.spoil(d);
            f.ui.answer(MsgAnswer::Ok);  // the reset's own question
            f.ui.answer(answer);         // go on without a snapshot?
            d.functions.RunCommandButton("btnFactorySetting");
            // The question differs by cause: a folder that cannot be made, or a read that fails.
            const std::string asked = d.ctx.Text(r.number == 1 ? "Snapshot_AskStoreFailed" : "Snapshot_AskReadFailed");
            ASSERT_GE(f.ui.boxes.size(), 2u);
            // Only the text before the {0} placeholder is compared, since what fills the
            // placeholder is not fixed here.
            EXPECT_TRUE(f.ui.boxes[1].text.starts_with(asked.substr(0, asked.find("{0}")))) << f.ui.boxes[1].text;
            const auto log = d.printer->commandLog();
            // A reset can show in the log either as a text line containing factory or as the bytes
            // 1B 21 52; either one counts.
            const bool reset = std::any_of(log.begin(), log.end(), [](const std::string& line) {
                return line.find("factory") != std::string::npos || line.find("1B 21 52") != std::string::npos;
            });
            // Only Ok may send the reset; Cancel must leave no reset in the log.
            EXPECT_EQ(reset, answer == MsgAnswer::Ok) << testing::PrintToString(log);
            // No snapshot is stored with either answer.
            EXPECT_TRUE(d.snapshots().empty());
        }
    }
}

TEST(SettingsSnapshot, CompareListsTheChangedValues) {
    SettingsSnapshot a;
    a.kind = SnapshotKind::KeyValue;
    a.values = {{"cmbDensity", "8"}, {"txtBTName", "Shop"}, {"cmbPrintSpeed", "2"}};
    SettingsSnapshot b = a;
    b.values = {{"cmbDensity", "12"}, {"txtBTName", "Shop"}, {"cmbNew", "1"}};
    // Changes follow a's order, then keys only b has. The unchanged txtBTName is left out, a
    // removed value shows as empty on the right, and a new one shows as empty on the left.
    EXPECT_EQ(CompareSnapshots(a, b), (std::vector<SnapshotChange>{
                                          {"cmbDensity", "8", "12"}, {"cmbPrintSpeed", "2", ""}, {"cmbNew", "", "1"}}));

    // Blocks: the fields, and bytes no field covers by their number.
    const BlockFormLayout& layout = *FindBlockFormLayout("Godwit");
    SettingsSnapshot x;
    x.kind = SnapshotKind::Block;
    x.form = "Godwit";
    // Set alike in x and y, so byte 0 never shows as a change.
    x.block[0] = 0x78;
    std::vector<bool> covered(256);
    for (const BlockField& f : layout.fields)
        for (int i = f.offset; i < f.offset + f.size; ++i) covered[i] = true;
    // The first byte from index 1 on that no field covers; a change to it can only appear as a raw
    // byte entry.
    const std::size_t loose =
        static_cast<std::size_t>(std::find(covered.begin() + 1, covered.end(), false) - covered.begin());
    // Keeps the loose byte below index 254, out of the last two bytes.
    ASSERT_LT(loose, 254u);
    SettingsSnapshot y = x;
    // Field 0 goes from 0 to 5, and the loose byte goes from 0x00 to 0xAB, which is reported as
    // byte N with two upper-case hex digits.
    y.block[layout.fields[0].offset] = 5;
    y.block[loose] = 0xAB;
    // values are filled from each block, so the comparison sees field values as well as raw bytes.
    x.values = BlockValues(layout, x.block);
    y.values = BlockValues(layout, y.block);
    EXPECT_EQ(CompareSnapshots(x, y), (std::vector<SnapshotChange>{{layout.fields[0].component, "0", "5"},
                                                                   {"byte " + std::to_string(loose), "00", "AB"}}));
}

TEST(SettingsSnapshot, FolderNamesStayInsideTheSnapshotsFolder) {
    struct Row {
        const char* identity;
        const char* folder;
    } rows[] = {
        {"Zarvo ZL-420T NET,127.0.0.98:9100", "Zarvo_ZL-420T_NET_127.0.0.98_9100"},
        {"../../etc", ".._.._etc"},
        {"..", "printer"},
        {"", "printer"},
        {"a/b\\c\n", "a_b_c_"},
        {"序列号", "_________"},
    };
    // In these rows, spaces, commas, colons, slashes, backslashes and the newline become '_' while
    // '.' and '-' stay. An empty name, or one that is exactly .., becomes printer, while ../../etc
    // only has its slashes replaced. The three Chinese characters are nine UTF-8 bytes and give
    // nine underscores.
    for (const Row& r : rows) EXPECT_EQ(SnapshotFolderName(r.identity), r.folder) << r.identity;
    // A 500-character name is cut to exactly kSnapshotFolderNameMax.
    EXPECT_EQ(SnapshotFolderName(std::string(500, 'x')).size(), kSnapshotFolderNameMax);
}

// Two snapshots in the same second both stay; the list is newest first.
TEST(SettingsSnapshot, StoredSnapshotsAreListedNewestFirstAndReadBackWhole) {
    // The process id in the folder name keeps concurrent runs apart; the folder is removed before
    // the test and again after it.
    const auto root = std::filesystem::temp_directory_path() / ("zarvo-snapshots-" + std::to_string(::getpid()));
    std::filesystem::remove_all(root);
    SettingsSnapshot s;
    s.model = "Zarvo ZL-420T";
    s.identity = "SN 1";
    s.date = "2026-01-02 03:04:05";
    s.form = "Kestrel";
    s.flavour = 2;
    s.values = {{"cmbDensity", "8"}, {"txtBTName", "a=b"}};
    const auto t0 = std::chrono::system_clock::now();
    const SnapshotStored first = StoreSnapshot(root, s, t0);
    // Changing a value between the two same-time stores lets the read-back tell the second store
    // from the first.
    s.values[0].second = "9";
    const SnapshotStored second = StoreSnapshot(root, s, t0);
    // An hour later than t0, so this store is the newest.
    const SnapshotStored third = StoreSnapshot(root, s, t0 + std::chrono::hours(1));
    ASSERT_TRUE(first.error.empty() && second.error.empty() && third.error.empty()) << first.error << second.error;
    // Same time, different paths: the second store does not overwrite the first.
    EXPECT_NE(first.path, second.path);
    const auto list = ListSnapshots(root, "SN 1");
    ASSERT_EQ(list.size(), 3u);
    // Newest first; of the two stores at the same time, the later one comes first.
    EXPECT_EQ(list[0].path, third.path);
    EXPECT_EQ(list[1].path, second.path);
    EXPECT_EQ(list[2].path, first.path);
    const SnapshotLoaded back = LoadSnapshot(second.path, {});
    ASSERT_TRUE(back.snapshot) << back.error;
    // The '=' inside a=b survives the round trip, and flavour and date come back as set in the
    // snapshot, not taken from the store time.
    EXPECT_EQ(back.snapshot->values, s.values);
    EXPECT_EQ(back.snapshot->flavour, 2);
    EXPECT_EQ(back.snapshot->date, s.date);
    std::filesystem::remove_all(root);
}
