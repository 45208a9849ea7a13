/*
 * Tests the pure job builders behind the print-text windows: each table row gives a window or
 * variant, model flags, an encoding, size strings and text, and compares the list of writes the
 * builder returns with the exact bytes expected. Rows are checked in order and each failure names
 * its row number and description. LabelWindows covers LabelJob and LabelCpclJob.
 * TextWindowVariants covers TextJob and Form25Job. VariantChoice covers ChooseTextVariant, which
 * decides the variant that TextJob is later given, and CodePageChoices covers how the encoding
 * list is paired from the language file. No printer or window is involved, so the expectations
 * depend only on the arguments.
 */
#include <gtest/gtest.h>

#include "core/AppGlobals.h"
#include "testprint/TextPrintJobs.h"
#include "testprint/TextPrinting.h"

using namespace zarvo;

namespace {

// A default model with every flag at its default; the rows that need no model data use it.
TextPrintModel plain() { return {}; }
// The rows pass captureless lambdas, which convert to this plain function pointer; each lambda
// sets one or two flags on a fresh model, which is returned by value.
TextPrintModel with(void (*set)(TextPrintModel&)) {
    TextPrintModel m;
    set(m);
    return m;
}
// Builds an encoding whose first member is false (the box is unchecked) and which passes cp as the
// third member; row 10 of LabelWindows treats that member as the system code page, with 936 as the
// default.
TextEncoding systemCp(int cp = 936) { return {false, 0, cp}; }
// Sets the first member true and the second to cp, and keeps 936 as the system page, so these rows
// test the chosen code page and not the system one.
TextEncoding chosen(int cp) { return {true, cp, 936}; }

// The expected first write for Dunnock models when UTF-8 (65001) is chosen: seven raw bytes, then
// a setval line. The explicit length of 7 is needed because the literal is built from escapes and
// the string must not be cut short.
const std::string kViet = std::string("\x1B\x1C\x26\x20\x56\x31\x20", 7) + "setval \"viet_mode\" \"2\"\r\n";

}  // namespace

// The label windows: model data × encoding × sizes × text → the writes.
TEST(TextPrintJobs, LabelWindows) {
    // One case of a label window: the window picks the builder, width and height stay strings
    // because the builders parse them themselves, and expected lists each separate write in order.
    struct Row {
        int number;
        const char* name;
        PrintTextWindow window;
        TextPrintModel model;
        TextEncoding enc;
        // Passed as typed: row 1 gives " 50" and "60 " and gets SIZE 50 mm,60 mm, so blanks around
        // the numbers are trimmed; row 12 gives "abc" and "x" and gets the CPCL window's fallback
        // sizes.
        const char *width, *height;
        std::string text;
        // Read only by LabelCpclJob. Row 13 sets it and gets FORM before PRINT in the last write.
        bool labelPaper;
        // The number of strings matters as well as their bytes: the TSPL label gives six writes
        // (CLS, SIZE, one TEXT per line, PRINT), while the small-label lists give one write
        // holding the whole job.
        PrintWrites expected;
    } rows[] = {
        {1,
         "TSPL, three lines at y = 10, 64, 118",
         PrintTextWindow::Label,
         plain(),
         systemCp(),
         " 50",
         "60 ",
         "a\r\nb\nc",
         false,
         {"CLS\r\n", "SIZE 50 mm,60 mm\r\n", "TEXT 10,10,\"0\",0,1,1,\"a\"\r\n", "TEXT 10,64,\"0\",0,1,1,\"b\"\r\n",
          "TEXT 10,118,\"0\",0,1,1,\"c\"\r\n", "PRINT 1\r\n"}},
        {2,
         "first small-label list: one write, CODEPAGE 936",
         PrintTextWindow::Label,
         with([](TextPrintModel& m) { m.labelLayout = 1; }),
         systemCp(),
         "40",
         "30",
         "a\nb",
         false,
         {"SIZE 40mm,30mm\r\nCLS\r\nCODEPAGE 936\r\nTEXT 40,190,\"2\",0,1,1,0,\"a\"\r\n"
          "TEXT 40,230,\"2\",0,1,1,0,\"b\"\r\nPRINT 1\r\n"}},
        {3,
         "second small-label list: one write with GAP",
         PrintTextWindow::Label,
         with([](TextPrintModel& m) { m.labelLayout = 2; }),
         systemCp(),
         "40",
         "30",
         "a\nb",
         false,
         {"SIZE 40mm,30mm\r\nGAP 2 mm, 0 mm\r\nCLS\r\nTEXT 50,50,\"9\",0,40,40,\"a\"\r\n"
          "TEXT 50,100,\"9\",0,40,40,\"b\"\r\nPRINT 1\r\n"}},
        {4,
         "Type1: one CPCL label per line",
         PrintTextWindow::Label,
         with([](TextPrintModel& m) { m.type1 = true; }),
         systemCp(),
         "50",
         "60",
         "a\nb",
         false,
         {"! 0 200 200 80 1\r\nTEXT 5 0 30 40 a\r\nPRINT\r\n", "! 0 200 200 80 1\r\nTEXT 5 0 30 40 b\r\nPRINT\r\n"}},
        {5,
         "Type1 exception: TSPL",
         PrintTextWindow::Label,
         with([](TextPrintModel& m) { m.type1 = m.type1Exception = true; }),
         systemCp(),
         "50",
         "60",
         "a",
         false,
         {"CLS\r\n", "SIZE 50 mm,60 mm\r\n", "TEXT 10,10,\"0\",0,1,1,\"a\"\r\n", "PRINT 1\r\n"}},
        {6,
         "large-font list",
         PrintTextWindow::Label,
         with([](TextPrintModel& m) { m.labelLayout = 3; }),
         systemCp(),
         "50",
         "60",
         "a",
         false,
         {"CLS\r\n", "SIZE 50 mm,60 mm\r\n", "TEXT 10,10,\"9\",0,50,50,\"a\"\r\n", "PRINT 1\r\n"}},
        {7,
         "Dunnock with UTF-8: viet_mode first, Z font, é as C3 A9",
         PrintTextWindow::Label,
         with([](TextPrintModel& m) { m.dunnock = true, m.labelLayout = 3; }),
         chosen(65001),
         "50",
         "60",
         "caf\xC3\xA9",
         false,
         {kViet, "CLS\r\n", "SIZE 50 mm,60 mm\r\n", "TEXT 10,10,\"Z\",0,1,1,\"caf\xC3\xA9\"\r\n", "PRINT 1\r\n"}},
        {8,
         "Dunnock without UTF-8: no viet_mode, é in code page 1252",
         PrintTextWindow::Label,
         with([](TextPrintModel& m) { m.dunnock = true; }),
         chosen(1252),
         "50",
         "60",
         "caf\xC3\xA9",
         false,
         {"CLS\r\n", "SIZE 50 mm,60 mm\r\n", "TEXT 10,10,\"0\",0,1,1,\"caf\xE9\"\r\n", "PRINT 1\r\n"}},
        {9,
         "UTF-8 chosen: é as C3 A9",
         PrintTextWindow::Label,
         plain(),
         chosen(65001),
         "50",
         "60",
         "\xC3\xA9",
         false,
         {"CLS\r\n", "SIZE 50 mm,60 mm\r\n", "TEXT 10,10,\"0\",0,1,1,\"\xC3\xA9\"\r\n", "PRINT 1\r\n"}},
        {10,
         "box unchecked: the system code page (936), a character it lacks as ?",
         PrintTextWindow::Label,
         plain(),
         systemCp(936),
         "50",
         "60",
         "\xE4\xB8\xAD\xE1\xBA\xA1",
         false,
         {"CLS\r\n", "SIZE 50 mm,60 mm\r\n", "TEXT 10,10,\"0\",0,1,1,\"\xD6\xD0?\"\r\n", "PRINT 1\r\n"}},
        {11,
         "a double quote prints instead of ending the string",
         PrintTextWindow::Label,
         plain(),
         systemCp(),
         "50",
         "60",
         "say \"hi\"",
         false,
         {"CLS\r\n", "SIZE 50 mm,60 mm\r\n", "TEXT 10,10,\"0\",0,1,1,\"say \\[\"]hi\\[\"]\"\r\n", "PRINT 1\r\n"}},
        {12,
         "CPCL window: width abc gives W8 576, height x gives H8 1680",
         PrintTextWindow::LabelCpcl,
         with([](TextPrintModel& m) { m.type1 = true; }),
         systemCp(),
         "abc",
         "x",
         "a\nb",
         false,
         {"! 0 200 200 1680 1\r\n", " PW 576\r\n", "TEXT 5 0 10 10 a\r\n", "TEXT 5 0 10 64 b\r\n", "PRINT\r\n"}},
        {13,
         "CPCL window: small label, label paper",
         PrintTextWindow::LabelCpcl,
         with([](TextPrintModel& m) { m.type1 = true, m.labelLayout = 1; }),
         systemCp(),
         "30",
         "20",
         "a",
         true,
         {"! 0 200 200 160 1\r\nCLS\r\nCOUNTRY CHINA\r\n", " PW 240\r\n", "TEXT 5 0 10 10 a\r\n", "FORM\r\nPRINT\r\n"}},
        {14,
         "CPCL window without Type1: the TSPL label",
         PrintTextWindow::LabelCpcl,
         plain(),
         systemCp(),
         "30",
         "30",
         "a",
         false,
         {"CLS\r\n", "SIZE 30 mm,30 mm\r\n", "TEXT 10,10,\"0\",0,1,1,\"a\"\r\n", "PRINT 1\r\n"}},
    };
    // Rows are checked in table order, and a failing row does not stop the later ones.
    for (const Row& r : rows) {
        // LabelCpcl rows go to LabelCpclJob, which also takes the label-paper flag; every other
        // row goes to LabelJob.
        const PrintWrites got = r.window == PrintTextWindow::Label
                                    ? LabelJob(r.model, r.enc, r.width, r.height, r.text)
                                    : LabelCpclJob(r.model, r.enc, r.width, r.height, r.text, r.labelPaper);
        // EXPECT_EQ compares the whole write list, so an extra, missing or merged write fails the
        // row just as a wrong byte does.
        EXPECT_EQ(got, r.expected) << "row " << r.number << ": " << r.name;
    }
}

// T_frmPrintText and TForm25: variant × model data × encoding × text → the writes.
TEST(TextPrintJobs, TextWindowVariants) {
    // One case of TextJob: a variant already chosen, model flags, an encoding and the text, mapped
    // to the exact writes. Most variants give one write; the Dunnock and Send1B53First rows add a
    // write in front of the job.
    struct Row {
        int number;
        const char* name;
        TextVariant variant;
        TextPrintModel model;
        TextEncoding enc;
        std::string text;
        PrintWrites expected;
    } rows[] = {
        {1,
         "flavour-2 ZPL",
         TextVariant::ZplPlain,
         plain(),
         systemCp(),
         "a\nb",
         {"^XA\r\n^LL640\r\n^PW576\r\n^FO50,15^A0,32,25^FDa^FS\r\n^FO50,69^A0,32,25^FDb^FS\r\n^XZ\r\n"}},
        {2,
         "flavour-2 TSPL",
         TextVariant::TsplPage,
         plain(),
         systemCp(),
         "a\n\"b",
         {"SIZE 100mm,60mm\r\nCLS\r\nTEXT 100,15,\"2\",0,1,1,\"a\"\r\nTEXT 100,40,\"2\",0,1,1,\"\\[\"]b\"\r\n"
          "PRINT 1,1\r\n"}},
        {3,
         "CPCL page, three CR LF after it",
         TextVariant::CpclPage,
         plain(),
         systemCp(),
         "a\nb",
         {"! 0 200 200 500 1\r\nTEXT 5 0 78 40 a\r\nTEXT 5 0 78 80 b\r\nFORM\r\nPRINT\r\n\r\n\r\n\r\n"}},
        {4,
         "short CPCL page: 80 for one line",
         TextVariant::CpclPage,
         with([](TextPrintModel& m) { m.cpclShortPage = true; }),
         systemCp(),
         "a",
         {"! 0 200 200 80 1\r\nTEXT 5 0 78 40 a\r\nFORM\r\nPRINT\r\n\r\n\r\n\r\n"}},
        {5,
         "short CPCL page: 160 and 30-dot rows for two",
         TextVariant::CpclPage,
         with([](TextPrintModel& m) { m.cpclShortPage = true; }),
         systemCp(),
         "a\nb",
         {"! 0 200 200 160 1\r\nTEXT 5 0 78 40 a\r\nTEXT 5 0 78 70 b\r\nFORM\r\nPRINT\r\n\r\n\r\n\r\n"}},
        {6, "plain text", TextVariant::Plain, plain(), chosen(65001), "a\n\xC3\xA9", {"a\n\xC3\xA9\r\n\r\n\r\n"}},
        {7,
         "866 font: UTF-8 although 866 is chosen",
         TextVariant::Zpl866,
         plain(),
         chosen(866),
         "\xD0\x96",
         {"^XA\r\n^CI28\r\n^LL500\r\n^FO0,15\r\n^A@N,30,30,E:tt0003m_^FD\xD0\x96^FS\r\n^XZ\r\n"}},
        {8,
         "24-dot font, ^LL 100 + 54 × lines",
         TextVariant::ZplSimsun,
         plain(),
         systemCp(),
         "a\nb",
         {"^XA\r\n^LL208\r\n^LH0,0\r\n^FO80,15^CI14^A@N,24,24,E:SIMSUN.TTF^FDa^FS\r\n"
          "^FO80,69^CI14^A@N,24,24,E:SIMSUN.TTF^FDb^FS\r\n^XZ\r\n"}},
        {9,
         "50-dot font",
         TextVariant::ZplBluethroat,
         plain(),
         systemCp(),
         "a",
         {"^XA\r\n^LL154\r\n^LH0,0\r\n^FO0,15^A@N,50,50,E:SIMSUN.TTF^FDa^FS\r\n^XZ\r\n"}},
        {10,
         "Dunnock ZPL: viet_mode first",
         TextVariant::ZplDunnock,
         plain(),
         chosen(65001),
         "\xC3\xA9",
         {kViet, "^XA\r\n^CI32\r\n^LL154\r\n^LH0,0\r\n^FO0,15^AZN,24,12^FD\xC3\xA9^FS\r\n^XZ\r\n"}},
        {11,
         "EPL: rows 54 apart, a quote escaped",
         TextVariant::Epl,
         plain(),
         systemCp(),
         "a\nb\"",
         {"N\r\nA10,10,0,1,2,2,N,\"a\"\r\nA10,64,0,1,2,2,N,\"b\\\"\"\r\nP1\r\n"}},
        {12,
         "Send1B53First: 1B 53 written first",
         TextVariant::ZplPlain,
         with([](TextPrintModel& m) { m.send1B53First = true; }),
         systemCp(),
         "a",
         {"\x1B\x53", "^XA\r\n^LL640\r\n^PW576\r\n^FO50,15^A0,32,25^FDa^FS\r\n^XZ\r\n"}},
        {13,
         "ZPL field data keeps ^ and ~ as typed",
         TextVariant::ZplPlain,
         plain(),
         systemCp(),
         "^X~",
         {"^XA\r\n^LL640\r\n^PW576\r\n^FO50,15^A0,32,25^FD^X~^FS\r\n^XZ\r\n"}},
    };
    // Row examples of line spacing: ZPL rows are 54 dots apart (15, 69), and ^LL is 100 + 54 ×
    // lines, so two lines give 208 and one line gives 154. CPCL pages step 40 (40, 80), and the
    // short page steps 30 and is 80 dots per line (80, then 160).
    for (const Row& r : rows)
        EXPECT_EQ(TextJob(r.variant, r.model, r.enc, r.text), r.expected) << "row " << r.number << ": " << r.name;
    // TForm25 sends the text as it is, followed by three CR LF, like the Plain variant: "a\nb"
    // becomes "a\nb\r\n\r\n\r\n".
    EXPECT_EQ(Form25Job(systemCp(), "a\nb"), PrintWrites{"a\nb\r\n\r\n\r\n"});
}

// Which T_frmPrintText variant: model data × flavour × language × encoding × key 312.
TEST(TextPrintJobs, VariantChoice) {
    // One case of ChooseTextVariant. The rows show the precedence: the plain-text list wins over
    // everything; the paper-type choice gives Plain for 1 and 7 and CpclPage for 0 and 3; flavour
    // 2 wins over the font lists; the language decides last.
    struct Row {
        int number;
        const char* name;
        TextPrintModel model;
        int flavour, language;
        TextEncoding enc;
        // Empty in the rows where the model has no paper-type choice. Rows 2 to 5 give it a value,
        // and the value decides between Plain and CpclPage.
        std::optional<int> paperType;
        TextVariant expected;
    } rows[] = {
        {1,
         "plain-text list, whatever the language",
         with([](TextPrintModel& m) { m.plainText = true; }),
         2,
         kLangZpl,
         systemCp(),
         {},
         TextVariant::Plain},
        {2, "paper type 1: plain", with([](TextPrintModel& m) { m.paperTypeChoice = true; }), 1, kLangCpcl, systemCp(),
         1, TextVariant::Plain},
        {3, "paper type 7: plain", with([](TextPrintModel& m) { m.paperTypeChoice = true; }), 1, kLangCpcl, systemCp(),
         7, TextVariant::Plain},
        {4, "paper type 0: CPCL page", with([](TextPrintModel& m) { m.paperTypeChoice = true; }), 1, kLangCpcl,
         systemCp(), 0, TextVariant::CpclPage},
        {5, "paper type 3 (undefined): CPCL page", with([](TextPrintModel& m) { m.paperTypeChoice = true; }), 1,
         kLangCpcl, systemCp(), 3, TextVariant::CpclPage},
        {6,
         "flavour 2 ZPL before the font lists",
         with([](TextPrintModel& m) { m.zplSimsun = true; }),
         2,
         kLangZpl,
         systemCp(),
         {},
         TextVariant::ZplPlain},
        {7, "flavour 2 TSPL", plain(), 2, kLangTspl, systemCp(), {}, TextVariant::TsplPage},
        {8,
         "Dunnock with UTF-8",
         with([](TextPrintModel& m) { m.dunnock = m.zplSimsun = true; }),
         1,
         kLangZpl,
         chosen(65001),
         {},
         TextVariant::ZplDunnock},
        {9,
         "Dunnock without UTF-8 falls to its font list",
         with([](TextPrintModel& m) { m.dunnock = m.zplSimsun = true; }),
         1,
         kLangZpl,
         chosen(936),
         {},
         TextVariant::ZplSimsun},
        {10,
         "866 chosen",
         with([](TextPrintModel& m) { m.zpl866 = true; }),
         1,
         kLangZpl,
         chosen(866),
         {},
         TextVariant::Zpl866},
        {11,
         "866 list, other code page",
         with([](TextPrintModel& m) { m.zpl866 = true; }),
         1,
         kLangZpl,
         chosen(65001),
         {},
         TextVariant::ZplPlain},
        {12,
         "Bluethroat",
         with([](TextPrintModel& m) { m.bluethroat = true; }),
         1,
         kLangZpl,
         systemCp(),
         {},
         TextVariant::ZplBluethroat},
        {13, "EPL", plain(), 1, kLangEpl, systemCp(), {}, TextVariant::Epl},
        {14, "CPCL", plain(), 1, kLangCpcl, systemCp(), {}, TextVariant::CpclPage},
        {15, "TSPL flavour 1", plain(), 1, kLangTspl, systemCp(), {}, TextVariant::TsplPage},
        {16, "ESC", plain(), 1, kLangEsc, systemCp(), {}, TextVariant::Plain},
    };
    // A Dunnock model gets ZplDunnock only with 65001 chosen; with 936 it drops to its SimSun list
    // (rows 8 and 9). The 866 list is used only when 866 itself is chosen (rows 10 and 11).
    for (const Row& r : rows)
        EXPECT_EQ(ChooseTextVariant(r.model, r.flavour, r.language, r.enc, r.paperType), r.expected)
            << "row " << r.number << ": " << r.name;
}

// The encoding list from the language file: names and codes paired, entries
// without a numeric code left out.
TEST(TextPrintJobs, CodePageChoices) {
    // Four names against three codes: blanks around names are trimmed ("GBK "), Big5 is paired
    // with "x", which is not a number, and Extra has no code, so only two entries remain.
    const auto c = CodePageChoices("UTF-8, GBK ,Big5,Extra", "65001,936,x");
    // ASSERT stops the test here if the count is wrong, so that c[1] below is never read out of
    // range.
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].name, "UTF-8");
    EXPECT_EQ(c[0].codePage, 65001);
    EXPECT_EQ(c[1].name, "GBK");
    EXPECT_EQ(c[1].codePage, 936);
    // Empty name and code lists give an empty list, not one entry with a blank name.
    EXPECT_TRUE(CodePageChoices("", "").empty());
}
