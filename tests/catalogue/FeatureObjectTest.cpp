/*
 * Checks the feature objects that ChooseFeatureObject picks from an entry name and a TASetFtnA
 * setter: which USB identifiers each one turns into a variant model, its fallback for unknown
 * devices, its tool-version mapping and switches, and its flags. The list of tool versions it
 * builds is checked with the names and records it fills, and so is the reverse lookup of a name to
 * its key. A Reset that runs once per SetUp is checked on TFtnA_Bullfinch directly. The free
 * functions of the USB variant families are checked by model name and identifier text.
 */
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "catalogue/ModelNames.h"
#include "catalogue/TASetFtnA.h"
#include "catalogue/TFtnAFamily.h"
#include "catalogue/ToolVersions.h"
#include "catalogue/UsbIdentifiers.h"
#include "catalogue/UsbVariantFamilies.h"

using namespace zarvo;
namespace m = zarvo::models;
namespace ids = zarvo::usbids;

// What each model gets from the feature object chosen for it: the USB
// identifier of one of its hardware variants names that variant, an unknown
// device falls back to its first variant, tool-version 1 maps where mapping
// is on, and no model claims a device of another model.
TEST(FeatureObject, EachModelGetsItsOwnFeatures) {
    // One row per entry name; empty strings in the model columns mean no model is expected, so a
    // match there must also fail.
    struct Row {
        const char* entry;
        const char* variantId;  // a device of one of its variants (nullptr: none identified here)
        const char* variant;
        const char* fallback;  // model of an unknown device when falling back ("" none)
        const char* version1;  // model of tool-version 1 ("" no mapping)
    };
    // Rows with a null variantId skip the positive match and are left out of the cross-check, but
    // they still check the unknown-device and tool-version behaviour.
    const Row rows[] = {
        {m::kZL520, ids::kZL520B, m::kZL520B, m::kZL520A, m::kZL520A},
        {m::kZM416, ids::kZM416C, m::kZM416C, m::kZM416A, m::kZM416A},
        {m::kZL618, nullptr, "", "", m::kZL420T},
        {m::kZM412, ids::kZM412B, m::kZM412B, m::kZM412A, ""},
        {m::kZM414, ids::kZM414C, m::kZM414C, m::kZM414A, ""},
        {m::kZM300, nullptr, "", m::kZM300A, ""},  // its variants are told by the USB families
        {m::kZL616, ids::kZL616B, m::kZL616B, m::kZL616A, ""},
        {m::kZM410, ids::kZM410A, m::kZM410A, m::kZM410A, ""},
        {m::kZM418, ids::kZM418B, m::kZM418B, m::kZM418A, ""},
        {m::kZL614, ids::kZL614C, m::kZL614C, m::kZL614A, ""},
        {m::kZL612, ids::kZL612B, m::kZL612B, m::kZL612A, ""},
        {m::kZL610, ids::kZL610B, m::kZL610B, m::kZL610A, ""},
        // Names no feature object serves: the plain object, which knows nothing.
        {m::kZL420T, nullptr, "", "", ""},
        {"", nullptr, "", "", ""},
        {"zarvo zl-520", nullptr, "", "", ""},  // names compare exactly
    };
    // One setter serves every call, so the choice of object depends only on the entry name and the
    // mode flag.
    TASetFtnA setter;
    // The identifiers here are not in any row, so without fallback this device must match nothing.
    const std::string unknownDevice = "USB\\VID_1111&PID_2222\\0001";
    for (std::size_t i = 0; i < std::size(rows); ++i) {
        const Row& r = rows[i];
        SCOPED_TRACE("row " + std::to_string(i) + ": " + r.entry);
        // The false third argument is the mode without real-test extras (compare the true case in
        // FlagsAndVersion99OnlyInRealTestMode).
        auto o = ChooseFeatureObject(r.entry, setter, false);
        if (r.variantId) {
            // The identifier is wrapped in a full device path, so the match must find it inside
            // the longer text; the reported vidPid is the bare identifier.
            auto match = o->UsbMatch(r.entry, std::string("USB\\") + r.variantId + "\\0001", false);
            EXPECT_TRUE(match.matched);
            EXPECT_EQ(match.model, r.variant);
            EXPECT_EQ(match.vidPid, r.variantId);
        }
        EXPECT_FALSE(o->UsbMatch(r.entry, unknownDevice, false).matched);
        auto fallback = o->UsbMatch(r.entry, unknownDevice, true);
        // A row expects a fallback match exactly when its fallback model is non-empty: ZL618 has
        // "" and must stay unmatched even with fallback on.
        EXPECT_EQ(fallback.matched, *r.fallback != 0);
        EXPECT_EQ(fallback.model, r.fallback);
        EXPECT_EQ(o->MapToolVersion(r.entry, "1"), r.version1);
        // Every other row's identifier is passed bare under this row's entry name; no object may
        // claim it.
        for (std::size_t j = 0; j < std::size(rows); ++j) {
            if (j == i || !rows[j].variantId) continue;
            EXPECT_FALSE(o->UsbMatch(r.entry, rows[j].variantId, false).matched) << "device of row " << j;
        }
    }
}

// The true mode flag shows that even real-test mode adds nothing to an unserved name.
TEST(FeatureObject, PlainObjectKnowsNothing) {
    TASetFtnA setter;
    auto o = ChooseFeatureObject(m::kZL100, setter, true);
    // Select with the same name as entry and base leaves the hardware variant at "0" and both
    // switches at 0.
    o->Select(m::kZL100, m::kZL100);
    EXPECT_EQ(o->VidPidDisplay(m::kZL100), "");
    EXPECT_FALSE(o->UsbMatch(m::kZL100, ids::kZL520A, true).matched);
    EXPECT_EQ(o->TemporaryCheck(m::kZL100, ids::kZL520A), "");
    EXPECT_EQ(o->MapToolVersion(m::kZL100, "1"), "");
    EXPECT_EQ(o->commandTestSwitch, 0);
    EXPECT_EQ(o->frontLearnSwitch, 0);
    EXPECT_EQ(o->HardwareVariant(), "0");
}

// Both variants of ZL520 are recognised by their identifiers. An unknown device matches only with
// fallback, and then the vidPid is empty.
TEST(FeatureObject, UsbMatchOfTheTwoVariantModel) {
    TASetFtnA setter;
    auto o = ChooseFeatureObject(m::kZL520, setter, false);
    struct Case {
        const char* text;
        bool fallback;
        bool matched;
        const char* model;
        const char* vidPid;
    };
    const Case cases[] = {
        {"USB\\VID_F5A7&PID_5201\\0001", false, true, m::kZL520A, ids::kZL520A},
        {"vid_f5a7&pid_5202", false, true, m::kZL520B, ids::kZL520B},  // case of the hex text
        {"VID_1111&PID_2222", false, false, "", ""},
        {"VID_1111&PID_2222", true, true, m::kZL520A, ""},  // last device: model name 2
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("row " + std::to_string(i) + ": " + c.text + (c.fallback ? " with fallback" : ""));
        auto r = o->UsbMatch(m::kZL520, c.text, c.fallback);
        EXPECT_EQ(r.matched, c.matched);
        EXPECT_EQ(r.model, c.model);
        EXPECT_EQ(r.vidPid, c.vidPid);
    }
    // Another entry name served by the same object: no list applies.
    EXPECT_FALSE(o->UsbMatch(m::kZL100, ids::kZL520A, true).matched);
    // The display joins the A and B identifiers with a comma, A first.
    EXPECT_EQ(o->VidPidDisplay(m::kZL520), std::string(ids::kZL520A) + "," + ids::kZL520B);
    // TemporaryCheck returns the variant model for a known identifier and "" for one it does not
    // know.
    EXPECT_EQ(o->TemporaryCheck(m::kZL520, ids::kZL520B), m::kZL520B);
    EXPECT_EQ(o->TemporaryCheck(m::kZL520, "VID_0000&PID_0000"), "");
}

TEST(FeatureObject, ThreeVariantMatchers) {
    TASetFtnA setter;
    auto petrel = ChooseFeatureObject(m::kZL610, setter, false);
    // Matcher 1 applies to no name; matcher 2 and 3 to every name.
    EXPECT_FALSE(petrel->UsbMatch(m::kZL610, ids::kZL610A, false).matched);
    // "Any" still matches because matchers 2 and 3 ignore the entry name; the model comes from the
    // identifier.
    EXPECT_EQ(petrel->UsbMatch("Any", ids::kZL610B, false).model, m::kZL610B);
    EXPECT_EQ(petrel->UsbMatch("Any", ids::kZL610C, false).model, m::kZL610C);
    EXPECT_EQ(petrel->UsbMatch("Any", ids::kZL610C, false).vidPid, ids::kZL610C);
    auto fulmar = ChooseFeatureObject(m::kZL612, setter, false);
    EXPECT_EQ(fulmar->UsbMatch(m::kZL612, ids::kZL612A, false).model, m::kZL612A);
    EXPECT_EQ(fulmar->UsbMatch(m::kZL612, ids::kZL612C, false).model, m::kZL612C);
    // On this object the matches depend on the entry name: "Other" gets nothing even for an A
    // identifier that matches under ZL612.
    EXPECT_FALSE(fulmar->UsbMatch("Other", ids::kZL612A, false).matched);
}

TEST(FeatureObject, ToolVersionMapping) {
    TASetFtnA setter;
    struct Case {
        const char* entry;
        const char* key;
        const char* expected;
    };
    const Case cases[] = {
        {m::kZL618, "1", m::kZL420T}, {m::kZL618, "2", m::kZL425K}, {m::kZL618, "0", ""}, {m::kZL618, "99", ""},
        {m::kZL520, "2", m::kZL520B}, {m::kZM416, "1", m::kZM416A}, {m::kZM416, "2", ""},  // version 2 not allowed
        {m::kZM410, "1", ""},  // version models set, mapping off
    };
    for (const auto& c : cases) {
        auto o = ChooseFeatureObject(c.entry, setter, false);
        EXPECT_EQ(o->MapToolVersion(c.entry, c.key), c.expected) << c.entry << " key " << c.key;
    }
}

// Select with a base name sets the hardware variant: A gives 1, B gives 2 and the plain model
// gives 0. The variant in turn sets the two switches, so only B enables the command test and only
// A enables front learning.
TEST(FeatureObject, LapwingSwitchesFollowTheHardwareVariant) {
    TASetFtnA setter;
    struct Case {
        const char* bas;
        const char* variant;
        int commandTest;
        int frontLearn;
    };
    const Case cases[] = {{m::kZM300A, "1", 0, 1}, {m::kZM300B, "2", 2, 0}, {m::kZM300, "0", 0, 0}};
    for (const auto& c : cases) {
        // A fresh object for each case keeps an earlier Select from carrying over.
        auto o = ChooseFeatureObject(m::kZM300, setter, false);
        o->Select(m::kZM300, c.bas);
        EXPECT_EQ(o->HardwareVariant(), c.variant) << c.bas;
        EXPECT_EQ(o->commandTestSwitch, c.commandTest) << c.bas;
        EXPECT_EQ(o->frontLearnSwitch, c.frontLearn) << c.bas;
    }
}

TEST(FeatureObject, ResetRunsOncePerSetUp) {
    TFtnA_Bullfinch o;
    o.SetUp();
    o.prtDefName = "kept";
    o.Reset();  // already reset in this set-up: nothing happens
    EXPECT_EQ(o.prtDefName, "kept");
    // AllowReset opens the guard again. The next Reset clears the name, the identifier and the
    // matcher flag.
    o.AllowReset();
    o.Reset();
    EXPECT_EQ(o.prtDefName, "");
    EXPECT_EQ(o.vidPidA, "");
    EXPECT_FALSE(o.matcher1);
}

TEST(TASetFtnA, FlagsAndVersion99OnlyInRealTestMode) {
    TASetFtnA setter;
    auto a = ChooseFeatureObject(m::kZL520, setter, false);
    // These four flags hold in either mode; only version99Offered depends on the mode flag.
    EXPECT_TRUE(a->versionMappingOn);
    EXPECT_TRUE(a->version2Allowed);
    EXPECT_TRUE(a->version1Described);
    EXPECT_TRUE(a->version2DescribedAsV2);
    EXPECT_FALSE(a->version99Offered);
    auto b = ChooseFeatureObject(m::kZL520, setter, true);
    EXPECT_TRUE(b->version99Offered);
    std::string lib;
    // MapVariant turns a variant name into a printer-library name through its out-parameter. The
    // entry name itself has no mapping and returns false.
    EXPECT_TRUE(setter.MapVariant(m::kZL520A, lib));
    EXPECT_EQ(lib, m::kLibGannet);
    EXPECT_FALSE(setter.MapVariant(m::kZL520, lib));
}

TEST(ToolVersionList, BuildsRecordsAndNames) {
    // A stub text lookup for the list builder; any key it does not know yields "".
    auto text = [](const std::string& key) -> std::string {
        if (key == "Lang_All_00210373_11") return "firmware [{0}]";
        if (key == "Lang_All_00210351_11") return "For";
        if (key == "Lang_All_00010002_11") return ": ";
        if (key == "Lang_All_00210378_11") return "test";
        return "";
    };
    struct Case {
        const char* entry;
        bool realTest;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {m::kZL100, false, {"0=", "1=1"}},
        {m::kZL520, false, {"0=", "1=1(firmware V1.04.XX)", "2=2(firmware V2.XX.XX)"}},
        {m::kZL520, true, {"0=", "1=1(firmware V1.04.XX)", "2=2(firmware V2.XX.XX)", "99=99(test)"}},
        {m::kZL618, false, {"0=", "1=1", "2=2(firmware V4.XX.XX)"}},
    };
    TASetFtnA setter;
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("row " + std::to_string(i) + ": " + c.entry + (c.realTest ? " in real-test mode" : ""));
        auto o = ChooseFeatureObject(c.entry, setter, c.realTest);
        KeyNameList names;
        TObj_Ult_PrtVerOfToolMg records;
        o->BuildToolVersionList(names, records, text);
        EXPECT_EQ(names.lines, c.lines);
        // A second build must give the same lines, and the record count must equal the line count
        // rather than doubling.
        o->BuildToolVersionList(names, records, text);  // again: same list, old records freed
        EXPECT_EQ(names.lines, c.lines);
        EXPECT_EQ(records.Count(), c.lines.size());
    }
    auto o = ChooseFeatureObject(m::kZL520, setter, true);
    KeyNameList names;
    TObj_Ult_PrtVerOfToolMg records;
    o->BuildToolVersionList(names, records, text);
    // The description joins the stub texts "For" and ": " with the version text of the record
    // whose name is given.
    EXPECT_EQ(TFtnABase::VersionDescription("2(firmware V2.XX.XX)", records), "For: firmware V2.XX.XX");
    EXPECT_EQ(TFtnABase::VersionDescription("99(test)", records), "test");
    bool found = true;
    // When no record has the name, the optional out-flag is set to false and the result is "".
    EXPECT_EQ(TFtnABase::VersionDescription("nope", records, &found), "");
    EXPECT_FALSE(found);
    EXPECT_EQ(names.KeyOf("1(firmware V1.04.XX)"), "1");
    // The empty name maps back to key "0", the same as DefaultVersionKey.
    EXPECT_EQ(names.KeyOf(""), "0");
    EXPECT_EQ(TFtnABase::DefaultVersionKey(), "0");
}

TEST(UsbVariantFamilies, MatchByNameAndIdentifier) {
    struct Case {
        const char* name;
        const char* text;
        const char* variant;
    };
    const Case cases[] = {
        {m::kZM300, "VID_F5A8&PID_3001", m::kZM300A},
        {m::kZM300, "VID_F5A8&PID_3011", m::kZM300A},  // second identifier of the family
        {m::kZM300, "VID_F5A8&PID_3002", m::kZM300B},
        {m::kZL700, "VID_F5A7&PID_7001", m::kZL700H},
        {m::kZL700, "VID_F5A8&PID_3001", nullptr},  // a family of another model
        {m::kZL100, "VID_F5A7&PID_7001", nullptr},
    };
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE("row " + std::to_string(i) + ": " + c.name + " " + c.text);
        auto r = MatchUsbVariantFamily(c.name, c.text);
        if (c.variant) {
            ASSERT_TRUE(r);
            EXPECT_EQ(r->variantName, c.variant);
        } else {
            EXPECT_FALSE(r);
        }
    }
    // The family reports ids::kZM300A as its identifier text even when it was matched through its
    // second identifier.
    EXPECT_EQ(MatchUsbVariantFamily(m::kZM300, "VID_F5A8&PID_3011")->identifierText, std::string(ids::kZM300A));
    EXPECT_TRUE(IsUsbIdentifiedModel(m::kZM300));
    EXPECT_FALSE(IsUsbIdentifiedModel(m::kZL100));
    auto pairs = FamilyIdentifiersFor(m::kZM300);
    // Group 1 lists all identifiers of the ZM300 families, joined by commas in family order;
    // ZL700's identifier goes to group 2 instead.
    EXPECT_EQ(pairs.group1, "VID_F5A8&PID_3001,VID_F5A8&PID_3011,VID_F5A8&PID_3002");
    EXPECT_EQ(pairs.group2, "");
    EXPECT_EQ(FamilyIdentifiersFor(m::kZL700).group2, "VID_F5A7&PID_7001");
}
