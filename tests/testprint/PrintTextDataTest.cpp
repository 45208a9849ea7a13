// Checks of the shipped model data for test text printing: each of the four
// print windows, and each print job of T_frmPrintText, is reached by some
// company model in some state of the printer. (The TSPL page is left out:
// a TSPL printer opens T_frmPrintTextLabel unless the developer changes the
// window kind.)
#include <gtest/gtest.h>

#include <set>

#include "catalogue/CatalogueKeys.h"
#include "catalogue/LanguageLists.h"
#include "catalogue/ModelCatalogue.h"
#include "catalogue/ModelLists.h"
#include "core/AppGlobals.h"
#include "core/TextFiles.h"
#include "support/StartedMainWindow.h"
#include "testprint/TextPrintJobs.h"
#include "testprint/TextPrinting.h"

using namespace zarvo;

namespace {

struct Reach {
    test::AppFixture f;
    AppContext& ctx = test::StartedContext(f);
    std::vector<std::string> company = LoadTextLines(f.env.files() / catalogue::kCompanyListFile);
    bool in(const char* key, const std::string& n) const { return InCatalogueList(ctx.settings, key, n); }
    // The command languages the printer may be found speaking: a
    // two-language key/value model's setting, or the model's fixed language.
    std::vector<int> languagesOf(const std::string& n) const {
        if (in("HaveTwoProtocol", n) && in("GDS", n)) return {kLangTspl, kLangZpl, kLangEpl};
        auto list = [&](const char* key) { return ctx.ReadIni("ProtocolType.ini", "Protocol", key); };
        return {FixedPrinterLanguage(n, {list("CPCL"), list("TSPL"), list("ESC"), list("ZPL")})};
    }
};

}  // namespace

TEST(PrintTextData, EveryWindowAndTextJobIsReached) {
    Reach r;
    using namespace zarvo::lists;
    std::set<PrintTextWindow> windows;
    std::set<TextVariant> variants;
    for (const std::string& n : r.company) {
        if (InNameList(n, kNoTextPrintList)) continue;
        if (InNameList(n, kTextModeList)) {
            windows.insert({PrintTextWindow::Label, PrintTextWindow::Form25});
            if (!InNameList(n, kNoCpclTextList)) windows.insert(PrintTextWindow::LabelCpcl);
            continue;
        }
        if (InNameList(n, kTextMode2List)) {
            windows.insert({PrintTextWindow::Label, PrintTextWindow::Form25});
            continue;
        }
        const bool form1 =
            r.ctx.zarvVar->featureNumbers.Has("FTNNo_btnPrintText_Form1", n) && !InNameList(n, kForm1ExemptList);
        const TextPrintModel model = TextPrintModelOf(r.ctx.settings, &r.ctx.zarvVar->featureNumbers, n);
        for (int language : r.languagesOf(n)) {
            if (form1 || InNameList(n, kCpclTextList)) {
                windows.insert(PrintTextWindow::LabelCpcl);
            } else if (language == kLangTspl) {
                windows.insert(PrintTextWindow::Label);
            } else {
                windows.insert(PrintTextWindow::Text);
                const int flavours = InNameList(n, kVersionQueryList) ? 2 : 1;
                for (int flavour = 1; flavour <= flavours; ++flavour)
                    for (TextEncoding enc : {TextEncoding{}, TextEncoding{true, 65001}, TextEncoding{true, 866}})
                        for (int paperType : {0, 1})
                            variants.insert(ChooseTextVariant(model, flavour, language, enc, paperType));
            }
        }
    }
    EXPECT_EQ(windows.size(), 4u) << "a print window no model opens";
    for (TextVariant v :
         {TextVariant::ZplPlain, TextVariant::CpclPage, TextVariant::Plain, TextVariant::Zpl866, TextVariant::ZplSimsun,
          TextVariant::ZplBluethroat, TextVariant::ZplDunnock, TextVariant::Epl})
        EXPECT_TRUE(variants.count(v)) << "T_frmPrintText job " << static_cast<int>(v) << " is reached by no model";
}
