/*
 * Covers how a printer's command language and protocol flavour are chosen. Name helpers map
 * language codes to display names and descriptions, and FixedPrinterLanguage and ApplyListMode
 * pick a language from comma-delimited model lists. DetectPrinterLanguage takes the language from
 * those lists with no traffic, sends a one-byte query to two-language models, or reads the
 * language setting of GDS models by getval or getkey depending on flavour.
 * FirmwareAnswersVersionQuery and ChooseProtocolFlavour ask the printer for its version through
 * the same SimTransport and KeyValueProtocol pair over a manual clock.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "editions/Editions.h"
#include "protocol/PrinterLanguage.h"
#include "protocol/ProtocolFlavour.h"
#include "tests/protocol/SimTransport.h"

namespace zarvo {
namespace {

using namespace std::string_literals;
using test::SimTransport;

struct Fixture {
    // Only with timed does the printer get the clock, which the replyDelayMs case below needs.
    explicit Fixture(sim::PrinterProfile profile, bool timed = false)
        : printer(std::move(profile), timed ? &clock : nullptr) {}
    ManualClock clock;
    sim::SimulatedPrinter printer;
    SimTransport transport{printer, clock};
    KeyValueProtocol kv{transport, clock};
};

TEST(PrinterLanguageNames, DisplayAndDescription) {
    struct Row {
        int code;
        const char* display;
        const char* description;
    };
    // Codes 2 and 5 have named descriptions but display as their number; other unknown codes show
    // the number in both.
    for (const Row& r :
         {Row{0, "ESC", "Desc:ESC"}, Row{1, "TSPL", "Desc:TSPL"}, Row{2, "2", "Desc:STAR"}, Row{3, "CPCL", "Desc:CPCL"},
          Row{4, "ZPL", "Desc:ZPL"}, Row{5, "5", "Desc:EPL"}, Row{9, "9", "Desc:9"}, Row{-1, "-1", "Desc:-1"}}) {
        SCOPED_TRACE(r.code);
        EXPECT_EQ(PrinterLanguageDisplayName(r.code), r.display);
        EXPECT_EQ(PrinterLanguageDescription(r.code), r.description);
    }
}

TEST(PrinterLanguageLists, FixedLanguageAndEditionModes) {
    // The lists are in CPCL, TSPL, ESC, ZPL order, and BOTH appears in two of them.
    const ProtocolLanguageLists lists{",C1,BOTH,", ",T1,BOTH,", ",E1,", ",Z1,"};
    EXPECT_EQ(FixedPrinterLanguage("BOTH", lists), kLangCpcl);  // CPCL is tested first
    EXPECT_EQ(FixedPrinterLanguage("T1", lists), kLangTspl);
    EXPECT_EQ(FixedPrinterLanguage("E1", lists), kLangEsc);
    EXPECT_EQ(FixedPrinterLanguage("Z1", lists), kLangZpl);
    // A model in no list falls back to TSPL.
    EXPECT_EQ(FixedPrinterLanguage("NOWHERE", lists), kLangTspl);
    EXPECT_EQ(FixedPrinterLanguage("c1", lists), kLangTspl);  // names are case-sensitive

    // Mode 1 takes the first list, 2 the second, and 3 joins both with a comma.
    EXPECT_EQ(ApplyListMode(2, ",A,", ",B,"), ",B,");
    EXPECT_EQ(ApplyListMode(3, ",A,", ",B,"), ",A,,,B,");
    EXPECT_EQ(ApplyListMode(1, ",A,", ",B,"), ",A,");
}

// Per-language fixed lists come first, then the two-language models, then the GDS models; GDS1 is
// in both of the last two.
const LanguageDetectionLists kLists{{",C1,", ",T1,", ",E1,", ",Z1,"}, ",DUO,GDS1,", ",GDS1,"};

TEST(PrinterLanguageDetection, SingleLanguageModelsAskNothing) {
    Fixture f(sim::PrinterProfile::TwoLanguage(3));
    EXPECT_EQ(DetectPrinterLanguage(f.kv, "C1", 1, kLists).code, kLangCpcl);
    // Outside every list the default TSPL is used, still without sending anything.
    EXPECT_EQ(DetectPrinterLanguage(f.kv, "OTHER", 1, kLists).code, kLangTspl);
    EXPECT_EQ(f.printer.received(), "");
}

TEST(PrinterLanguageDetection, TwoLanguagePrinterAnswersTheQuery) {
    Fixture f(sim::PrinterProfile::TwoLanguage(3));
    // DUO gets the query, reads one byte back and waits 100 ms.
    const LanguageDetection d = DetectPrinterLanguage(f.kv, "DUO", 1, kLists);
    EXPECT_EQ(d.code, kLangCpcl);
    EXPECT_EQ(f.printer.received(), "\x1B\x1B\x08");
    EXPECT_EQ(f.transport.lastReadCount, 1);
    EXPECT_EQ(f.clock.sleptMs(), 100);

    Fixture silent(sim::PrinterProfile::TwoLanguage(3));
    silent.printer.faults().silent = true;
    // With no answer, detection falls back to ESC.
    EXPECT_EQ(DetectPrinterLanguage(silent.kv, "DUO", 1, kLists).code, kLangEsc);
    EXPECT_EQ(silent.transport.lastReadCount, 0);

    // A little slow, and with a stale byte waiting from an earlier request.
    Fixture slow(sim::PrinterProfile::TwoLanguage(3), true);
    // The stale byte is drained before the query, so only the delayed real answer decides.
    slow.printer.queueReply("\x00"s);
    slow.printer.faults().replyDelayMs = 150;
    EXPECT_EQ(DetectPrinterLanguage(slow.kv, "DUO", 1, kLists).code, kLangCpcl);

    Fixture failing(sim::PrinterProfile::TwoLanguage(3));
    failing.transport.failWrite = 1;
    EXPECT_EQ(DetectPrinterLanguage(failing.kv, "DUO", 1, kLists).code, kLangEsc);
    EXPECT_EQ(failing.transport.reads, 1) << "only the drain before the query";
}

TEST(PrinterLanguageDetection, GdsModelsByTheirLanguageSetting) {
    struct Row {
        const char* name;
        int flavour;
        std::string pplText;  // flavour 1 answer; empty: no answer
        int pplByte;          // flavour 2 key 312; -1: no answer
        const char* storedName;
        int code;
    };
    // DPL counts as ZPL. Silence, an unknown byte and AUTO all fall back to ZPL, and the stored
    // name is empty except for AUTO.
    const std::vector<Row> rows = {
        {"tsc", 1, "tsc", -1, "TSC", kLangTspl},       {"zpl", 1, "zpl", -1, "ZPL", kLangZpl},
        {"epl", 1, "epl", -1, "EPL", kLangEpl},        {"dpl", 1, "dpl", -1, "DPL", kLangZpl},
        {"silent flavour 1", 1, "", -1, "", kLangZpl}, {"byte 4 is TSPL", 2, "", 4, "TSPL", kLangTspl},
        {"byte 2 is EPL", 2, "", 2, "EPL", kLangEpl},  {"byte 0 is AUTO", 2, "", 0, "AUTO", kLangZpl},
        {"unknown byte", 2, "", 9, "", kLangZpl},      {"silent flavour 2", 2, "", -1, "", kLangZpl},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto profile = sim::PrinterProfile::Flavour2();
        profile.answersTextCommands = true;
        profile.settings.clear();
        profile.keys.clear();
        if (!row.pplText.empty()) profile.settings["ppl"] = row.pplText;
        // Key 312 holds one byte, which flavour 2 reads with getkey.
        if (row.pplByte >= 0) profile.keys[312] = {std::string(1, static_cast<char>(row.pplByte)), 1};
        Fixture f(profile);
        // GDS1 is also a two-language model, but only the language-setting request is sent.
        const LanguageDetection d = DetectPrinterLanguage(f.kv, "GDS1", row.flavour, kLists);
        EXPECT_EQ(d.code, row.code);
        EXPECT_EQ(d.printerLanguageName, row.storedName);
        const std::string head = "\x1B\x1C\x26\x20\x56\x31\x20"s;
        EXPECT_EQ(f.printer.received(),
                  row.flavour == 1 ? head + "getval \"ppl\"\r\n" : head + "getkey\r\n\x01\x38\x01\x01"s);
    }
}

TEST(FirmwareVersionQuery, TrueExactlyWhenThePrinterAnswers) {
    std::vector<std::string> errors;
    ProtocolMessages messages{[](const std::string& k) { return "<" + k + ">"; },
                              [&](const std::string& m) { errors.push_back(m); }};
    Fixture f(sim::PrinterProfile::TsplFlavour1());  // answers 1.2.7
    // TsplFlavour1's answer meets 1.0.0, giving true after one 100 ms wait with the channel closed
    // again.
    EXPECT_TRUE(FirmwareAnswersVersionQuery(f.transport, f.clock, messages, "1.0.0"));
    EXPECT_EQ(f.printer.received(), "ZZZGETVERSION\r\n");
    EXPECT_EQ(f.transport.calls, (std::vector<std::string>{"ChannelOpen(USB)", "ChannelClose"}));
    EXPECT_EQ(f.clock.sleptMs(), 100);

    Fixture old(sim::PrinterProfile::ParameterBlockOnly());  // does not know the query
    EXPECT_FALSE(FirmwareAnswersVersionQuery(old.transport, old.clock, messages, "1.0.0"));
    EXPECT_EQ(old.transport.calls.back(), "ChannelClose");

    Fixture higher(sim::PrinterProfile::TsplFlavour1());  // a required part above the answered byte
    EXPECT_TRUE(FirmwareAnswersVersionQuery(higher.transport, higher.clock, messages, "1.03.0"));
    EXPECT_EQ(higher.transport.calls, (std::vector<std::string>{"ChannelOpen(USB)"}));  // left open

    Fixture twoParts(sim::PrinterProfile::TsplFlavour1());
    // A required version with only two parts gives false.
    EXPECT_FALSE(FirmwareAnswersVersionQuery(twoParts.transport, twoParts.clock, messages, "1.0"));

    EXPECT_TRUE(errors.empty());
    Fixture closed(sim::PrinterProfile::TsplFlavour1());
    closed.transport.openResult = 7;
    // An open failure is reported through the error sink and nothing is sent.
    EXPECT_FALSE(FirmwareAnswersVersionQuery(closed.transport, closed.clock, messages, "1.0.0"));
    EXPECT_EQ(errors, (std::vector<std::string>{"7:<_Err_OpenPort>"}));
    EXPECT_EQ(closed.printer.received(), "");
}

TEST(ProtocolFlavourChoice, ByTheVersionReply) {
    // Models in the first list ask for "version", and models in the second ask for
    // "printer_version".
    const FlavourModelLists lists{",V1,V2,", ",K1,K2,"};
    struct Row {
        const char* name;
        sim::PrinterProfile profile;
        const char* model;
        int current;
        int expected;
        std::string asked;  // the value name sent, empty: nothing sent
    };
    const std::vector<Row> rows = {
        {"version 2.x", sim::PrinterProfile::Flavour2(), "V1", 1, 2, "version"},
        {"printer_version 2.x", sim::PrinterProfile::Flavour2(), "K2", 1, 2, "printer_version"},
        {"version 1.x", sim::PrinterProfile::TsplFlavour1(), "V2", 2, 1, "version"},
        {"silent printer", sim::PrinterProfile::ParameterBlockOnly(), "K1", 2, 1, "printer_version"},
        {"model in neither list keeps its flavour", sim::PrinterProfile::TsplFlavour1(), "X", 2, 2, ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Fixture f(row.profile);
        f.printer.queueReply("2.9 stale");  // drained before asking
        // A 2.x reply selects flavour 2; a 1.x reply or silence selects 1.
        EXPECT_EQ(ChooseProtocolFlavour(f.kv, row.model, lists, row.current), row.expected);
        const std::string head = "\x1B\x1C\x26\x20\x56\x31\x20"s;
        EXPECT_EQ(f.printer.received(), row.asked.empty() ? "" : head + "getval \"" + row.asked + "\"\r\n");
    }
}

}  // namespace
}  // namespace zarvo
