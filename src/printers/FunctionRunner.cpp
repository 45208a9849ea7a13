/*
 * Runs what a function button does on the selected printer, before its window opens or in place of
 * one. Most sequences follow one order: PrinterCheck, then OpenPort, then a ChannelTransport that
 * routes through the open TSPL channel of ctx_.printerChannel, with a KeyValueProtocol on top of
 * it. ReadProtocolFlavour and language detection come next, and then the model lists in
 * ctx_.globals pick the bytes or key/value command to send. ProtocolFlavour and ChannelLanguage in
 * ctx_.globals are the shared state: the sending sequences rewrite them before choosing, and
 * WithParameterForm puts ChannelLanguage back afterwards. A failed open is followed by ClosePort
 * just like a finished sequence.
 */
#include "printers/FunctionRunner.h"

#include "catalogue/ModelCatalogue.h"
#include "catalogue/ModelLists.h"
#include "catalogue/UsbIdentifiers.h"
#include "connection/PortDiscovery.h"
#include "context/AppContext.h"
#include "diagnostics/CommandTest.h"
#include "parameters/SettingsSnapshot.h"
#include "printers/FunctionButtons.h"
#include "printers/MainWindowLogic.h"
#include "protocol/ChannelTransport.h"
#include "protocol/KeyValueNames.h"
#include "protocol/KeyValueProtocol.h"
#include "protocol/PrinterLanguage.h"
#include "protocol/ProtocolFlavour.h"

namespace zarvo {

namespace {
constexpr std::string_view kSelfTest = "SELFTEST\r\n";
constexpr std::string_view kEscTestPrintList{"\x1D\x28\x41\x02\x00\x00\x01", 7};
constexpr std::string_view kEscTestPrint{"\x1D\x28\x41\x02\x00\x00\x02", 7};
constexpr std::string_view kLearn = "ZZZLEARN\r\n";
constexpr std::string_view kDensityTest = "ZZZDENSITYTST\r\n";
constexpr std::string_view kModuleTestOther{"\x1B\x1B\x04", 3};
constexpr std::string_view kModuleTest{"\x12\x56", 2};
constexpr std::string_view kFactoryCurlew{"\x1B\x1B\x20", 3};
constexpr std::string_view kFactoryEsc{"\x1B\x21\x52", 3};
// The front learning command, kept as hexadecimal text and sent as bytes.
constexpr const char* kFrontCommandHex = "5A 5A 5A 46 52 4F 4E 54 0d 0a";

// Turns space-separated hexadecimal parts into raw bytes. For example, "A1  B2" gives the two
// bytes 0xA1 and 0xB2, and the empty part between the double space is skipped. A part that
// std::stoi cannot read as base 16 throws.
std::string HexTextToBytes(const std::string& hex) {
    std::string out;
    for (const std::string& part : SplitText(hex, ' ')) {
        if (part.empty()) continue;
        out.push_back(static_cast<char>(std::stoi(part, nullptr, 16)));
    }
    return out;
}
}  // namespace

FunctionRunner::FunctionRunner(AppContext& ctx, MainWindowLogic& main) : ctx_(ctx), main_(main) {}

std::string FunctionRunner::catalogue(const std::string& key) const { return CatalogueList(ctx_.settings, key); }
std::string FunctionRunner::text(const std::string& key) const { return ctx_.Text(key); }

KeyValueProtocol& FunctionRunner::protocol() { return ctx_.keyValue; }

// Returns the channel's ChannelWrite result; of the callers, only printConfiguration's TSPL
// self-test branch looks at it.
int FunctionRunner::send(std::string_view bytes) { return ctx_.printerChannel.ChannelWrite(bytes); }

// The printer passes without a USB match in three cases: its model is in the no-check list, there
// is no feature object, or the base model lacks the basic-info feature number. Otherwise
// identifyUsb must find the attached device.
bool FunctionRunner::PrinterCheck() {
    // Runs first, so the names checked below are those of the printer selected now.
    main_.reselect();
    const AppGlobals& g = ctx_.globals;
    if (InNameList(g.PrtDefName, lists::kNoCheckList)) return true;
    if (!ctx_.zarvVar || !ctx_.zarvVar->featureNumbers.Has("FTNNo_ReadPrtBasicInfo_0", g.PrtBasName)) return true;
    if (main_.identifyUsb(g.PrtDefName)) return true;
    // Shown only when the failed match left a message; the result is false either way.
    if (!main_.lastUsbMessage().empty()) ctx_.MsgInfo(main_.lastUsbMessage());
    return false;
}

bool FunctionRunner::OpenPort() {
    int r = ctx_.printerChannel.ChannelOpen(ctx_.globals.CurrentPort);
    if (OpenSucceeded(r)) return true;
    ctx_.MsgError(ctx_.printerChannel.OpenFailureText(r));
    return false;
}

void FunctionRunner::ClosePort() { ctx_.printerChannel.ChannelClose(); }

void FunctionRunner::ReadProtocolFlavour(KeyValueProtocol& kv) {
    AppGlobals& g = ctx_.globals;
    // The previous function may have left ESC or CPCL; the drain and the
    // version query go through the TSPL channel that was just opened.
    g.ChannelLanguage = kLangTspl;
    g.ProtocolFlavour =
        ChooseProtocolFlavour(kv, g.PrtDefName, {lists::kVersionQueryList, lists::kKeyFlavourList}, g.ProtocolFlavour);
}

// The first marker is shown before detection and the second after it, so the protocol-type text
// tells which step was reached.
void FunctionRunner::ReadLanguage(KeyValueProtocol& kv, const std::string& firstMarker,
                                  const std::string& secondMarker) {
    AppGlobals& g = ctx_.globals;
    // Detection always starts from TSPL, whatever language the last function left behind.
    g.ChannelLanguage = kLangTspl;
    main_.setProtocolTypeText(ProtocolTypeName(g.ChannelLanguage) + firstMarker);
    detectLanguage(kv);
    main_.setProtocolTypeText(ProtocolTypeName(g.ChannelLanguage) + secondMarker);
    if (ctx_.IsDebugMode()) ctx_.MsgInfo("Test:ProtocolType:" + std::to_string(g.ChannelLanguage));
}

void FunctionRunner::detectLanguage(KeyValueProtocol& kv) {
    AppGlobals& g = ctx_.globals;
    LanguageDetectionLists lists;
    // Without the feature object the four language lists stay empty. The catalogue's
    // HaveTwoProtocol and GDS lists are read either way.
    if (ctx_.zarvVar) {
        const ProtocolLists& p = ctx_.zarvVar->protocolLists;
        lists.languages = {p.cpcl, p.tspl, p.esc, p.zpl};
    }
    lists.haveTwoProtocol = catalogue("HaveTwoProtocol");
    lists.gds = catalogue("GDS");
    const LanguageDetection detected = DetectPrinterLanguage(kv, g.PrtBasName, g.ProtocolFlavour, lists);
    // The library's language name and the numeric code are both taken from the same detection
    // result.
    ctx_.printerChannel.printerLanguageName = detected.printerLanguageName;
    g.ChannelLanguage = detected.code;
}

void FunctionRunner::ConnectionTest() {
    main_.reselectIfNothingSelected();
    int r = ctx_.printerChannel.ChannelOpen(ctx_.globals.CurrentPort);
    // Only prt::kOk counts as connected here, while OpenPort accepts whatever OpenSucceeded does.
    // The port is closed on both outcomes.
    if (r == prt::kOk) ctx_.MsgInfo(text("_ConnectOK"));
    else ctx_.MsgError(ctx_.printerChannel.OpenFailureText(r));
    ClosePort();
}

void FunctionRunner::DialogConnectionTest(const std::string& port) {
    PrinterChannel& channel = ctx_.printerChannel;
    // Tests the port string being edited rather than CurrentPort. A library handle is created
    // first with the fixed library model, and a create failure ends the test before any open.
    if (int r = channel.ChannelCreate("Kittiwake"); r != 0) {
        ctx_.MsgError(ResultText(ctx_.channelMessages, "_Err_CreatePrinter", r));
        return;
    }
    if (int r = channel.ChannelOpen(port); r != 0) ctx_.MsgError(channel.OpenFailureText(r));
    else ctx_.MsgInfo(text("_ConnectOK"));
    // Closed by port name rather than through ClosePort.
    channel.ChannelCloseFor(port);
}

void FunctionRunner::ReadProtocolType() {
    if (!OpenPort()) {
        ClosePort();
        return;
    }
    ReadLanguage(protocol(), ",ProtocolType(03_01)", ",ProtocolType(03_02)");
    ClosePort();
}

bool FunctionRunner::ReadProtocolFlavourOnce() {
    if (!OpenPort()) {
        ClosePort();
        return false;
    }
    ChannelTransport openChannel(ctx_.printerChannel, ChannelTransport::Route::OpenTsplChannel);
    KeyValueProtocol kv(protocol(), openChannel);
    ReadProtocolFlavour(kv);
    ClosePort();
    return true;
}

bool FunctionRunner::PrinterStatusButton() {
    // Models outside the version-query list need no flavour, so the window opens without the port
    // being touched.
    if (!InNameList(ctx_.globals.PrtDefName, lists::kVersionQueryList)) return true;
    return ReadProtocolFlavourOnce();
}

std::optional<bool> FunctionRunner::FileManagementButton() {
    if (!ReadFlavourAndLanguageOnce()) return std::nullopt;
    // The flavour and language read just before stay in the globals for the window that opens
    // next.
    return InNameList(ctx_.globals.PrtBasName, catalogue("DLFile_Kestrel"));
}

bool FunctionRunner::ReadFlavourAndLanguageOnce() {
    if (!OpenPort()) {
        ClosePort();
        return false;
    }
    // The flavour and language of this printer, not those of the last function.
    ChannelTransport openChannel(ctx_.printerChannel, ChannelTransport::Route::OpenTsplChannel);
    KeyValueProtocol kv(protocol(), openChannel);
    ReadProtocolFlavour(kv);
    // Reset to TSPL between reading the flavour and detecting the language, so detection starts
    // from a known state.
    ctx_.globals.ChannelLanguage = kLangTspl;
    detectLanguage(kv);
    ClosePort();
    return true;
}

bool FunctionRunner::OpensFontLibraryWindow() const {
    return InNameList(ctx_.globals.PrtBasName, lists::kFontLibraryList);
}

void FunctionRunner::RunCommandButton(const std::string& button) {
    // Unknown names and buttons of any other kind return before the printer check, so nothing is
    // shown or opened.
    const FunctionButton* command = FindFunctionButton(button);
    if (!command || command->kind != FunctionKind::Command) return;
    if (!PrinterCheck()) return;
    // A port that did not open ends the sequence after its message: no
    // question is asked and nothing is sent.
    if (!OpenPort()) {
        ClosePort();
        return;
    }
    // Only the TSPL channel is opened; a printer detected as ESC or CPCL gets
    // its key/value commands through that open channel too.
    ChannelTransport openChannel(ctx_.printerChannel, ChannelTransport::Route::OpenTsplChannel);
    KeyValueProtocol kv(protocol(), openChannel);
    ReadProtocolFlavour(kv);
    ReadLanguage(kv, ",ProtocolType(02_01)", ",ProtocolType(02_02)");
    // Every case works with the flavour and language just read. A case that returns early, such as
    // a declined question, still reaches ClosePort below.
    switch (command->id) {
    case FunctionId::PrintConfigInfo: printConfiguration(kv); break;
    case FunctionId::StartLearn: startLearn(kv); break;
    case FunctionId::ContinuousLearn: continuousLearn(kv); break;
    case FunctionId::NoPaperLightLearn:
        if (ctx_.MsgConfirm(text("FormMain_Label_NoPaperLightLearnTip"))) kv.DoCmd(kv::action::RecNopaperLearn);
        break;
    case FunctionId::HavePaperLightLearn:
        if (ctx_.MsgConfirm(text("FormMain_Label_PaperLightLearnTip"))) kv.DoCmd(kv::action::RecPaperLearn);
        break;
    case FunctionId::FrontLearn: frontLearn(kv); break;
    case FunctionId::ModelTest: modelTest(kv); break;
    case FunctionId::FactorySetting: factorySetting(kv); break;
    default: break;
    }
    ClosePort();
}

// The branch order decides the command. Permission value 2 or the self-test list comes first.
// Next, the catalogue's "Egret_PrintSelf" and GDS models get the key/value configuration page.
// Then ESC models of "Curlew_ParameterSetting" are handled, then every language other than ESC,
// and plain ESC last.
void FunctionRunner::printConfiguration(KeyValueProtocol& kv) {
    const AppGlobals& g = ctx_.globals;
    const std::string& def = g.PrtDefName;
    const std::string& bas = g.PrtBasName;
    if (g.Permission("0301000001") == 2 || InNameList(def, lists::kSelfTestList)) {
        send(kSelfTest);
    } else if (InNameList(def, catalogue("Egret_PrintSelf")) || InNameList(bas, catalogue("Egret_PrintSelf")) ||
               InListNameComma(bas, catalogue("GDS"))) {
        kv.DoCmd(kv::action::ConfiggurationPage);
    } else if (g.ChannelLanguage == kLangEsc && InNameList(bas, catalogue("Curlew_ParameterSetting"))) {
        send(kEscTestPrintList);
    } else if (g.ChannelLanguage != kLangEsc) {
        // Only this branch reports a failed write.
        if (int r = send(kSelfTest); r != 0) ctx_.MsgError(ResultText(ctx_.channelMessages, "_Err_OpenPort", r));
    } else {
        send(kEscTestPrint);
    }
}

void FunctionRunner::startLearn(KeyValueProtocol& kv) {
    const AppGlobals& g = ctx_.globals;
    const std::string& def = g.PrtDefName;
    const std::string& bas = g.PrtBasName;
    static const std::uint8_t kLabel[] = {0x02};
    // Any flavour other than 1 takes the key/value route. A key-flavour model at flavour 2 sends
    // LocatLearn with the one-byte block; every other model sets MediaSensor to "gap" first.
    if (g.ProtocolFlavour != 1) {
        if (InNameList(def, lists::kKeyFlavourList) && g.ProtocolFlavour == 2) {
            kv.DoCmdBlock(kv::action::LocatLearn, kLabel);
        } else {
            kv.SetVal(kv::value::MediaSensor, "gap");
            kv.DoCmd(kv::action::LocatLearn);
        }
        return;
    }
    // At flavour 1, the catalogue's auto-learn models and GDS models calibrate. Then
    // ContinuousPaper2List is tested before ContinuousPaperList, and the text learn command is
    // sent when nothing matched.
    if (InNameList(def, catalogue("Egret_AutoLearn")) || InNameList(bas, catalogue("Egret_AutoLearn")) ||
        InListNameComma(bas, catalogue("GDS")))
        kv.DoCmd(kv::action::CalibrateSensor);
    else if (InListNameComma(bas, lists::kContinuousPaper2List)) kv.DoCmd(kv::action::LocatLearn);
    else if (InListNameComma(bas, lists::kContinuousPaperList)) kv.DoCmdBlock(kv::action::LocatLearn, kLabel);
    else send(kLearn);
}

void FunctionRunner::continuousLearn(KeyValueProtocol& kv) {
    const AppGlobals& g = ctx_.globals;
    const bool keyFlavourModel = InNameList(g.PrtDefName, lists::kKeyFlavourList);
    // A key-flavour model still at flavour 1 gets the error text, and nothing is asked or sent.
    if (keyFlavourModel && g.ProtocolFlavour == 1) {
        ctx_.MsgPlain("", text("_Error_4"));
        return;
    }
    auto ask = [&] { return ctx_.MsgConfirm(replaceAll(text("_continueLearnTip"), "{0}", "\r\n")); };
    static const std::uint8_t kContinuous[] = {0x00};
    // ContinuousPaperList is tested first, so a base model in both lists gets the block form. A
    // model in neither list is not asked and nothing is sent.
    if (InListNameComma(g.PrtBasName, lists::kContinuousPaperList) || (keyFlavourModel && g.ProtocolFlavour == 2)) {
        if (ask()) kv.DoCmdBlock(kv::action::LocatLearn, kContinuous);
    } else if (InListNameComma(g.PrtBasName, lists::kContinuousPaper2List)) {
        if (ask()) kv.DoCmd(kv::action::LocatLearn);
    }
}

void FunctionRunner::frontLearn(KeyValueProtocol& kv) {
    const AppGlobals& g = ctx_.globals;
    const std::string& def = g.PrtDefName;
    const std::string& bas = g.PrtBasName;
    // The question is asked for the listed models, or when permission "0302000001" is 1. A
    // declined question returns before the closing message.
    const bool ask = InNameList(bas, lists::kFrontQuestionList) || InNameList(def, lists::kFrontQuestionList) ||
                     InNameList(bas, lists::kBluetoothFrontList) || g.Permission("0302000001") == 1;
    if (ask && !ctx_.MsgConfirm(replaceAll(text("Lang_All_00210090_11"), "{0}", "\r\n"))) return;
    // Sends the hexadecimal command as bytes, waits 100 ms, then reads back up to 256 bytes into
    // the local buffer.
    auto frontCommand = [&] {
        send(HexTextToBytes(kFrontCommandHex));
        std::uint8_t reply[256];
        std::size_t n = 0;
        ctx_.clock.sleepMs(100);
        ctx_.printerChannel.ChannelRead(reply, sizeof reply, &n);
    };
    if (InNameList(def, lists::kFrontValueList)) kv.GetVal(kv::value::FrontAd);
    else if (InNameList(def, lists::kFrontSensorList)) kv.DoCmd(kv::action::FrontSnsLearn);
    else if (InNameList(bas, lists::kFrontCommandList)) frontCommand();
    else if (InNameList(bas, lists::kFront2List) || InNameList(def, lists::kFront2List)) {
        // For a Front2 model whose USB identifier contains the hardware-family prefix, the front
        // value is read by key. Without the printer library, or without that prefix, the raw
        // command is sent instead.
        if (ctx_.printerLibrary &&
            UsbIdOfSelectedPrinter(*ctx_.printerLibrary).find(usbids::kHardwareFamilyPrefix) != std::string::npos)
            kv.GetVal(kv::value::FrontAd);
        else frontCommand();
    } else if (InNameList(bas, lists::kFront3List)) kv.GetVal(kv::value::FrontAd);
    else if (InNameList(bas, lists::kFrontLearnList)) kv.DoCmd(kv::action::FrontLearn);
    else if (InNameList(def, lists::kKeyFlavourList) && g.ProtocolFlavour == 2) kv.DoCmd(kv::action::FrontSnsLearn);
    else kv.GetVal(kv::value::FrontAd);
    // Shown after whichever branch ran, with no check of the printer's answer.
    ctx_.MsgInfo(text("Lang_All_00210379_11"));
}

void FunctionRunner::modelTest(KeyValueProtocol& kv) {
    const AppGlobals& g = ctx_.globals;
    // GDS models come before the language test, so a GDS printer on TSPL still gets the test page
    // by key. Otherwise only a TSPL channel gets the density test text.
    if (InListNameComma(g.PrtBasName, catalogue("GDS"))) kv.DoCmd(kv::action::TphTestPage);
    else if (g.ChannelLanguage == kLangTspl) send(kDensityTest);
    else if (InListNameComma(g.PrtBasName, catalogue("ModelPrintOtherCMD"))) send(kModuleTestOther);
    else send(kModuleTest);
}

void FunctionRunner::factorySetting(KeyValueProtocol& kv) {
    const AppGlobals& g = ctx_.globals;
    const std::string& def = g.PrtDefName;
    const std::string& bas = g.PrtBasName;
    // Declining ends the reset before anything is read or sent.
    if (!ctx_.MsgConfirm(text("FormMain_Label_MSGRestore"))) return;
    // The reset loses the printer's settings: keep them first. The snapshot's
    // reads leave the port closed.
    if (!KeepSettingsSnapshot() || !OpenPort()) return;
    // kv's transport wraps ctx_.printerChannel, so it works again on the port that was reopened
    // just above.
    if (g.Permission("0304000001") == 1 || InNameList(def, catalogue("Egret_FactorySetting")) ||
        InNameList(bas, catalogue("Egret_FactorySetting")) || InListNameComma(bas, lists::kFactoryCommandList)) {
        kv.DoCmd(kv::action::FactoryDefault);
    } else if (InListNameComma(bas, catalogue("GDS"))) {
        // Only flavour 2 gets the multi-step sequence. In factory mode that is unlock, clear the
        // zone, write zone byte 0, then reset. Otherwise it is the factory default, clear the
        // zone, then zone byte 1.
        if (g.ProtocolFlavour == 2) {
            kv.DoCmd(g.FactoryMode ? kv::action::UnlockPara : kv::action::FactoryDefault);
            kv.DoCmd(kv::action::ClrParamZone);
            const char zone = g.FactoryMode ? '\x00' : '\x01';
            // The single zone byte goes out raw on the language channel, straight after
            // ClrParamZone.
            kv.transport().LangWrite(reinterpret_cast<const std::uint8_t*>(&zone), 1);
            if (g.FactoryMode) kv.DoCmd(kv::action::ResetPrinter);
        } else {
            kv.DoCmd(kv::action::FactoryDefault);
        }
    } else if (InListNameComma(bas, catalogue("Curlew_ParameterSetting")) && g.ChannelLanguage == kLangEsc) {
        send(kFactoryCurlew);
    } else {
        send(kFactoryEsc);
    }
}

void FunctionRunner::btnCommandTestClick(const std::function<void()>& showWindow) {
    if (!PrinterCheck()) return;
    if (showWindow) showWindow();
    // Runs only after showWindow has returned; with an empty showWindow it runs at once.
    CommandTestClosed();
}

void FunctionRunner::CommandTestClosed() {
    const std::string model = CommandTestRecreateModel(ctx_.globals.CurrentMapModel);
    if (int r = ctx_.printerChannel.ChannelCreate(model); r != 0)
        ctx_.MsgError(ResultText(ctx_.channelMessages, "_Err_CreatePrinter", r));
}

bool FunctionRunner::AdvancedSettingsButtonClick() {
    const AppGlobals& g = ctx_.globals;
    // Unlike OpenPort, the code is kept so that debug mode can carry on past a failed open.
    const int r = ctx_.printerChannel.ChannelOpen(g.CurrentPort);
    const bool opened = OpenSucceeded(r);
    if (!opened) {
        ctx_.MsgError(ctx_.printerChannel.OpenFailureText(r));
        if (!ctx_.IsDebugMode()) {
            ClosePort();
            return false;
        }
    }
    const bool ethernet = InNameList(g.PrtBasName, lists::kEthernetList);
    // Language detection needs an open port. In debug mode after a failed open, the click still
    // returns whether the model is an Ethernet one.
    if (ethernet && opened) {
        ChannelTransport openChannel(ctx_.printerChannel, ChannelTransport::Route::OpenTsplChannel);
        KeyValueProtocol kv(protocol(), openChannel);
        ReadLanguage(kv, ",ProtocolType(02_01)", ",ProtocolType(02_02)");
    }
    ClosePort();
    return ethernet;
}

// On success ParameterSettingStep leaves the port open, so it is closed only after the form
// returns. On an early end the step has already closed the port, or never opened it.
void FunctionRunner::btnParameterSettingClick(const ParameterFormRegistry& forms) {
    const std::optional<ParameterFormChoice> choice = ParameterSettingStep();
    if (!choice) return;
    ShowParameterForm(*choice, forms);
    ClosePort();
}

std::optional<ParameterFormChoice> FunctionRunner::ParameterSettingStep() {
    if (!PrinterCheck()) return std::nullopt;
    // In debug mode a failed open is shown, and the reads below still run on that channel.
    if (!OpenPort() && !ctx_.IsDebugMode()) {
        ClosePort();
        return std::nullopt;
    }
    AppGlobals& g = ctx_.globals;
    ChannelTransport openChannel(ctx_.printerChannel, ChannelTransport::Route::OpenTsplChannel);
    KeyValueProtocol kv(protocol(), openChannel);
    ReadProtocolFlavour(kv);
    g.ChannelLanguage = kLangTspl;
    detectLanguage(kv);
    if (ctx_.IsDebugMode())
        ctx_.MsgInfo("Test - PrtDefName:" + g.PrtDefName + ",PrtBasName:" + g.PrtBasName +
                     ",ProtocolType:" + std::to_string(g.ChannelLanguage) + "," + ProtocolTypeName(g.ChannelLanguage));

    // The transport used for detection is reused for the form's version query.
    ParameterFormChoice choice = chooseParameterForm(openChannel);
    ctx_.DebugLog(ParameterFormLogLine(choice));
    if (ctx_.IsDebugMode()) ctx_.MsgInfo(choice.debugText);
    return choice;
}

ParameterFormChoice FunctionRunner::chooseParameterForm(KeyValueTransport& openChannel) {
    const AppGlobals& g = ctx_.globals;
    // The feature object's lists are used when they exist and are not empty; otherwise they are
    // read from the settings. Either way, the per-click parts are read again on this local copy.
    ParameterCatalogueLists lists = ctx_.zarvVar && !ctx_.zarvVar->parameterLists.empty()
                                        ? ctx_.zarvVar->parameterLists
                                        : ParameterCatalogueLists::Read(ctx_.settings);
    lists.ReadAgainPerClick(ctx_.settings);
    ParameterDispatchFacts facts;
    facts.defName = g.PrtDefName;
    facts.basName = g.PrtBasName;
    // facts.catalogue points at the local copy, and answersVersionQuery captures openChannel by
    // reference. Both are therefore valid only during ChooseParameterForm below.
    facts.catalogue = &lists;
    // The USB identifier is fetched only if the dispatch asks for it; without the printer library
    // it is empty.
    facts.usbIdentification = [this] {
        return ctx_.printerLibrary ? UsbIdOfSelectedPrinter(*ctx_.printerLibrary) : std::string();
    };
    facts.answersVersionQuery = [&](std::string_view minimumVersion) {
        const ProtocolMessages messages{[this](const std::string& key) { return text(key); },
                                        [this](const std::string& message) { ctx_.MsgError(message); }};
        return FirmwareAnswersVersionQuery(openChannel, ctx_.clock, messages, minimumVersion);
    };
    return ChooseParameterForm(facts);
}

bool FunctionRunner::KeepSettingsSnapshot() {
    const auto goOn = WithParameterForm([this](std::optional<ParameterForm> form) { return KeepSettingsBefore(ctx_, form); });
    // A port that did not open (nullopt) counts as not going on.
    return goOn.value_or(false);
}

std::optional<bool> FunctionRunner::WithParameterForm(const std::function<bool(std::optional<ParameterForm>)>& use) {
    AppGlobals& g = ctx_.globals;
    // Saved because the detection below rewrites ChannelLanguage; it is put back once use has run.
    const int language = g.ChannelLanguage;
    if (!OpenPort()) {
        ClosePort();
        return std::nullopt;
    }
    std::optional<ParameterForm> form;
    {
        ChannelTransport openChannel(ctx_.printerChannel, ChannelTransport::Route::OpenTsplChannel);
        KeyValueProtocol kv(protocol(), openChannel);
        g.ChannelLanguage = kLangTspl;
        detectLanguage(kv);
        form = chooseParameterForm(openChannel).form;
    }
    const bool result = use(form);
    g.ChannelLanguage = language;
    ClosePort();
    return result;
}

// A form missing from the registry is only logged, with ",NoForm" added to its log line.
void FunctionRunner::ShowParameterForm(const ParameterFormChoice& choice, const ParameterFormRegistry& forms) {
    if (!forms.show(choice)) ctx_.DebugLog(ParameterFormLogLine(choice) + ",NoForm");
}

}  // namespace zarvo
