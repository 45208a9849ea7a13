/*
 * Tests the catalogue lookups that read ini text written under files/ in a CatalogueContext. The
 * areas are list membership with built-in extension and fixed lists, how far extensions reach,
 * feature-number lookups, paper width by list order, protocol list modes, library model mapping
 * and the printer library check. Most table-driven tests build a fresh context per case and write
 * the file text through t.env.write, so a result depends only on that text and the built-in lists.
 */
#include <gtest/gtest.h>

#include "CatalogueFixture.h"
#include "catalogue/CatalogueKeys.h"
#include "catalogue/ModelCatalogue.h"
#include "catalogue/ModelLists.h"
#include "catalogue/TASetFtnA.h"
#include "core/AppGlobals.h"
#include "core/TextFiles.h"
#include "editions/EditionCatalogue.h"
#include "editions/Editions.h"

using namespace zarvo;
using zarvo::test::CatalogueContext;

namespace {
// The catalogue file most of the tests write and read.
const char* kCat = "PrinterTypeList_Label.ini";
}  // namespace

TEST(CatalogueExtension, MembershipWithExtensionsAndFixedLists) {
    struct Case {
        const char* name;
        const char* fileText;  // catalogue file content (nullptr: no file)
        const char* key;
        const char* model;
        bool expected;
    };
    // Together, these cases fix the list format. Members sit between commas, so ",A,B" still holds
    // B, but a value without commas holds nothing. Model names are case-sensitive, while section
    // and key names are not. When a key appears twice, the first one counts. Built-in extension
    // and fixed lists apply even with no file or no key.
    const Case cases[] = {
        {"file member", "[ParameterSet]\nGDS=,A,B,\n", "GDS", "A", true},
        {"extension member with file", "[ParameterSet]\nGDS=,A,B,\n", "GDS", "Zarvo ZL-420T", true},
        {"extension member, no file", nullptr, "GDS", "Zarvo ZL-420T", true},
        {"extension member, key missing", "[ParameterSet]\nOther=,X,\n", "IbisWithBT", "Zarvo ZM-310BT", true},
        {"no trailing comma still joins", "[ParameterSet]\nGDS=,A,B\n", "GDS", "B", true},
        {"fixed list, no file", nullptr, "NIsbtnStartLearn", "Zarvo ZR-58W", true},
        {"fixed list, key missing", "[ParameterSet]\n", "Curlew_ParameterSetting", "Zarvo ZR-80C", true},
        {"plain key gets nothing", nullptr, "HaveScanTest", "Zarvo ZL-730S", false},
        {"value without commas matches nothing", "[ParameterSet]\nHaveScanTest=A\n", "HaveScanTest", "A", false},
        {"case-sensitive names", "[ParameterSet]\nHaveScanTest=,abc,\n", "HaveScanTest", "ABC", false},
        {"duplicate key: first wins", "[ParameterSet]\nHaveScanTest=,A,\nHaveScanTest=,B,\n", "HaveScanTest", "B",
         false},
        {"key names case-insensitive", "[parameterset]\nhavescantest=,A,\n", "HaveScanTest", "A", true},
    };
    for (const auto& c : cases) {
        // Each case gets a new context, so no cached file from an earlier case leaks into it.
        CatalogueContext t(false);
        if (c.fileText) t.env.write(std::string("files/") + kCat, c.fileText);
        EXPECT_EQ(InCatalogueList(t.ctx.settings, c.key, c.model), c.expected) << c.name;
    }
}

TEST(CatalogueExtension, OnlyTheCatalogueSectionIsExtended) {
    CatalogueContext t(false);
    t.env.write("files/PrinterTypeList_Label.ini", "[ParameterSet]\nGDS=,A,\n[Other]\nGDS=,A,\n");
    t.env.write("files/ProtocolType.ini", "[ParameterSet]\nGDS=,A,\n");
    EXPECT_EQ(t.ctx.ReadIni(kCat, "Other", "GDS"), ",A,");
    EXPECT_EQ(t.ctx.ReadIni("ProtocolType.ini", "ParameterSet", "GDS"), ",A,");
    // The extension is appended only to the catalogue file's ParameterSet section. The other
    // section and the other file come back exactly as written.
    EXPECT_EQ(t.ctx.ReadIni(kCat, "ParameterSet", "GDS"), ",A," + lists::kExtGDS);
    // A fixed list is appended by its reader, not by ReadIni.
    t.env.write("files/PrinterTypeList_Label.ini", "[ParameterSet]\nIPS3=,A,\n");
    // The cached parse is dropped so the rewritten file is read again.
    t.ctx.iniStore.forget(t.env.files() / kCat);
    EXPECT_EQ(t.ctx.ReadIni(kCat, "ParameterSet", "IPS3"), ",A,");
    // CatalogueList adds the fixed list, while ReadIni above returned only the file's value.
    EXPECT_EQ(CatalogueList(t.ctx.settings, "IPS3"), ",A," + lists::kFixIPS3);
}

TEST(FeatureNumbers, LookupByNumber) {
    CatalogueContext t(false);
    t.env.write(std::string("files/") + kCat,
                "[ParameterSet]\nFTN_PrintableWidth_NotVisible=,W,\nFTN_PaperWidth_1=,P,\n");
    FeatureNumbers f;
    f.Build(t.ctx.settings);
    struct Case {
        const char* number;
        const char* model;
        bool expected;
    };
    // Lookups go by FTNNo_ number, which leads to the matching FTN_ key's list plus any extension.
    // A plain key name or an unknown number finds nothing.
    const Case cases[] = {
        {"FTNNo_PrintableWidth_NotVisible", "W", true},
        {"FTNNo_PaperWidth_1", "P", true},
        {"FTNNo_PaperWidth_1", "Zarvo ZM-285", true},                // extension
        {"FTNNo_PrintableWidth_NotVisible", "Zarvo ZM-230", false},  // this key has no extension
        {"FTNNo_ReadPrtBasicInfo_0", "Zarvo ZM-300 Lapwing", true},
        {"FTNNo_ReadPrtBasicInfo_0", "W", false},
        {"FTNNo_Unknown", "W", false},
        {"FTN_PaperWidth_1", "P", false},  // a key name is not a feature number
    };
    for (const auto& c : cases) EXPECT_EQ(f.Has(c.number, c.model), c.expected) << c.number << " " << c.model;
    std::string list;
    EXPECT_TRUE(f.Has("FTNNo_PaperWidth_1", "P", &list));
    EXPECT_EQ(list, ",P," + lists::kExtFtnPaperWidth1);
    // On a miss, the output list is set to empty, not left holding the earlier result.
    EXPECT_FALSE(f.Has("FTNNo_Nothing", "P", &list));
    EXPECT_EQ(list, "");
}

TEST(PaperWidth, ByListOrder) {
    CatalogueContext t(false);
    t.env.write(std::string("files/") + kCat,
                "[ParameterSet]\nFTN_PaperWidth_1=,Both,\nPaperWidth56=,Both,F56,\nPaperWidth80=,F80\n"
                "PaperWidth108=,F108,\n");
    struct Case {
        const char* model;
        bool debug;
        const char* expected;
    };
    // Lists are tried in a fixed order: FTN_PaperWidth_1 gives 72 (720 in debug), then 56, 80 and
    // 108, and anything else gives 48. "Both" sits in two lists and gets 72, showing that the
    // earlier list wins.
    const Case cases[] = {
        {"Both", false, "72"},          {"Both", true, "720"},
        {"Zarvo ZM-220", false, "48"},                                  // built-in 48 mm list
        {"Zarvo ZM-350C", false, "72"},                                 // built-in 72 mm list
        {"F56", false, "56"},           {"Zarvo ZR-58W", false, "56"},  // fixed list
        {"F80", false, "80"},  // no trailing comma in the file: the fixed list supplies it
        {"Zarvo ZR-80", false, "80"},   {"F108", false, "108"},
        {"Zarvo ZL-700", false, "108"}, {"Unknown", false, "48"},
    };
    for (const auto& c : cases) EXPECT_EQ(PaperWidth(t.ctx.settings, c.model, c.debug), c.expected) << c.model;
}

TEST(ProtocolLists, ListModesAndDefaultLanguage) {
    CatalogueContext t(false);
    t.env.write("files/ProtocolType.ini", "[Protocol]\nTSPL=,T,Both,\nCPCL=,C,Both,\nESC=,E,\nZPL=,Z,\n");
    struct Case {
        int mode;
        const char* model;
        int expected;
    };
    // A model in both the TSPL and CPCL lists defaults to CPCL, and a model in none defaults to
    // TSPL. Under mode 1 the edition's ESC list is not used, mode 2 replaces the file's ESC list
    // with it, and mode 3 appends it.
    const Case cases[] =
        {
            {1, "T", kLangTspl},  {1, "C", kLangCpcl}, {1, "Both", kLangCpcl},
            {1, "E", kLangEsc},   {1, "Z", kLangZpl},  {1, "None", kLangTspl},
            {1, "Ed", kLangTspl}, {2, "Ed", kLangEsc}, {2, "E", kLangTspl},  // mode 2 replaces the file's ESC list
            {3, "Ed", kLangEsc},  {3, "E", kLangEsc},                        // mode 3 appends
        };
    for (const auto& c : cases) {
        TOemClass edition;
        edition.escListMode = c.mode;
        edition.escList = ",Ed,";
        ProtocolLists p;
        p = BuildProtocolLists(t.ctx.settings, &edition);
        EXPECT_EQ(p.DefaultLanguage(c.model), c.expected) << "mode " << c.mode << " " << c.model;
    }
    ProtocolLists plain;
    // Without an edition, the file's ESC list is kept as written.
    plain = BuildProtocolLists(t.ctx.settings, nullptr);
    EXPECT_EQ(plain.esc, ",E,");
}

TEST(ProtocolLists, MissingFileGivesTspl) {
    CatalogueContext t(false);
    ProtocolLists p;
    p = BuildProtocolLists(t.ctx.settings, nullptr);
    // With no protocol file at all, every model defaults to TSPL.
    EXPECT_EQ(p.DefaultLanguage("Anything"), kLangTspl);
}

TEST(LibraryModel, MapModesAndFallbacks) {
    struct Case {
        const char* name;
        int aliasMode;
        const char* model;
        const char* expected;
    };
    // Mode 0 maps through the file; an unmapped model or an empty entry gets the default argument.
    // Mode 1 ignores the file and uses the alias, then the built-in map. Mode 2 tries the file,
    // then the alias, and otherwise the model stands for itself.
    const Case cases[] = {
        {"file only", 0, "Filed", "LibF"},
        {"file only, unmapped gives default", 0, "Nothing", "Kittiwake"},
        {"file only, variant name", 0, "Zarvo ZM-300 Lapwing-B", "Skua"},
        {"mode 1 ignores the file", 1, "Filed", "Filed"},
        {"mode 1 alias", 1, "Shown", "Base"},
        {"mode 1 built-in map", 1, "Zarvo ZL-425K", "Tern"},
        {"mode 2 file first", 2, "Filed", "LibF"},
        {"mode 2 alias", 2, "Shown", "Base"},
        {"mode 2 model stands for itself", 2, "Nothing", "Nothing"},
        {"map entry pointing at nothing", 0, "Empty", "Kittiwake"},
    };
    for (const auto& c : cases) {
        CatalogueContext t(false);
        t.env.write("files/PrinterMap.ini", "[Map]\nFiled=LibF\nShown=FileShown\nEmpty=\n");
        TOemClass edition;
        edition.toolType = "Label";
        edition.aliasMode = c.aliasMode;
        edition.aliasList = {"Shown=Base"};
        // The mode 2 map is rewritten without "Shown", so the alias case is answered by the alias
        // list, not the file.
        if (c.aliasMode == 2) t.env.write("files/PrinterMap.ini", "[Map]\nFiled=LibF\n");
        TASetFtnA setter;
        EXPECT_EQ(LookupLibraryModel(t.ctx.settings, &edition, t.ctx.commandLibrary, setter, c.model, "Kittiwake"),
                  c.expected)
            << c.name;
    }
}

TEST(LibraryModel, OtherToolTypeKeepsEmptyResult) {
    CatalogueContext t(false);
    TOemClass edition;
    edition.toolType = "Other";
    TASetFtnA setter;
    // A tool type other than Label gives an empty result, while a null edition falls back to the
    // default argument.
    EXPECT_EQ(LookupLibraryModel(t.ctx.settings, &edition, t.ctx.commandLibrary, setter, "X", "Kittiwake"), "");
    EXPECT_EQ(LookupLibraryModel(t.ctx.settings, nullptr, t.ctx.commandLibrary, setter, "X", "Kittiwake"), "Kittiwake");
}

TEST(PrinterLibraryCheck, CreatesDunlinOnlyWhenMapped) {
    {
        CatalogueContext t(false);
        t.env.write("files/PrinterMap.ini", "[Map]\nA=Gannet\nB=Dunlin\n");
        std::vector<std::string> created;
        auto fail = [&](const std::string& m) {
            created.push_back(m);
            return -6;
        };
        // Only "Dunlin" is passed to the callback, although "Gannet" is also mapped. A nonzero
        // return gives the error text, and a return of 0 gives an empty result.
        EXPECT_EQ(PrinterLibraryCheck(t.ctx.settings, t.ctx.commandLibrary, fail, nullptr), "TSPL ERR(CRT ERR)");
        EXPECT_EQ(created, std::vector<std::string>{"Dunlin"});
        auto ok = [&](const std::string&) { return 0; };
        EXPECT_EQ(PrinterLibraryCheck(t.ctx.settings, t.ctx.commandLibrary, ok, nullptr), "");
    }
    {
        CatalogueContext t(false);
        // "Dunlin" appears here only as a key, so nothing is created.
        t.env.write("files/PrinterMap.ini", "[Map]\nA=Gannet\nDunlin=Other\n");  // key, not value
        bool called = false;
        EXPECT_EQ(PrinterLibraryCheck(
                      t.ctx.settings, t.ctx.commandLibrary,
                      [&](const std::string&) {
                          called = true;
                          return 1;
                      },
                      nullptr),
                  "");
        EXPECT_FALSE(called);
    }
    {
        CatalogueContext t(false);  // no map file at all
        EXPECT_EQ(PrinterLibraryCheck(
                      t.ctx.settings, t.ctx.commandLibrary, [](const std::string&) { return 1; }, nullptr),
                  "");
    }
}

TEST(PrinterLibraryCheck, ExceptionFailsSilentlyAndTellsTheDeveloper) {
    CatalogueContext t(false);
    t.env.write("files/PrinterMap.ini", "[Map]\nB=Dunlin\n");
    auto boom = [](const std::string&) -> int { throw std::runtime_error("x"); };
    int told = 0;
    // A throwing callback gives an empty result and calls the developer notice once. A plain
    // nonzero return gives the error text without calling the notice.
    EXPECT_EQ(PrinterLibraryCheck(t.ctx.settings, t.ctx.commandLibrary, boom, [&] { ++told; }), "");
    EXPECT_EQ(told, 1);
    auto fail = [](const std::string&) { return 1; };
    EXPECT_EQ(PrinterLibraryCheck(t.ctx.settings, t.ctx.commandLibrary, fail, [&] { ++told; }), "TSPL ERR(CRT ERR)");
    EXPECT_EQ(told, 1) << "a plain failure is not an exception";
}
