/*
 * Holds the main window's logic apart from its view: start-up, the printer list, the selected
 * printer, the function buttons and the tool language. FormCreate runs before FormShow, and
 * FormShow settles files, language, edition, model list, catalogue lists and texts before
 * LoadPrinterList, because each step reads what an earlier one wrote into ctx_.globals or the
 * feature object. The printer list lives in store_. Each change to it is followed by a view
 * refresh and selectPrinter, which hands the entry to applySelection. applySelection resolves the
 * model, sets the port, creates the library handle, gates the buttons and fills the connection
 * object.
 */
#include "printers/MainWindowLogic.h"

#include <algorithm>

#include "catalogue/ModelCatalogue.h"
#include "catalogue/ModelLists.h"
#include "catalogue/Permissions.h"
#include "catalogue/UsbVariantFamilies.h"
#include "connection/PortDiscovery.h"
#include "connection/PortSetting.h"
#include "context/AppContext.h"
#include "context/ProgramEntry.h"
#include "core/Localisation.h"
#include "core/TimeFormat.h"
#include "editions/EditionCatalogue.h"
#include "editions/Editions.h"
#include "printers/FunctionButtons.h"
#include "printers/ModelResolution.h"

namespace zarvo {

namespace {
// Written into an empty printer list when no model list is available at all,
// so the user still starts with a usable entry.
constexpr const char* kFallbackModel = "Zarvo ZL-420T";
// The library model name every printer handle is created with.
constexpr const char* kLibraryModel = "Kittiwake";
}  // namespace

// store_ takes its folder straight from ctx.env.filesDir(), the same source settleFilesAndOptions
// later copies into g.FilesDir.
MainWindowLogic::MainWindowLogic(AppContext& ctx, MainWindowView& view)
    : ctx_(ctx), view_(view), store_(ctx.env.filesDir(), ctx.iniStore, ctx.clock) {}

// ---- life cycle -----------------------------------------------------------------

void MainWindowLogic::FormCreate() {
    AppGlobals& g = ctx_.globals;
    ApplyFactorySwitch(ctx_.args, g);
    DebugLog("");
    ctx_.DebugLog("运行时间:" + formatLocalTime(ctx_.clock.wallNow(), "yyyy-mm-dd hh:nn:ss-zzz"));
    ctx_.languageLibrary.load(ctx_.env.programDir);
    ctx_.commandLibrary.load(ctx_.env.programDir);
    // args[1] may name a language. A switch that LanguageIdForSwitch does not recognise leaves
    // LanguageId as it was.
    if (ctx_.args.size() > 1) {
        if (auto id = LanguageIdForSwitch(ctx_.args[1])) g.LanguageId = *id;
    }
    // Debug mode overrides any language switch with its fixed id.
    if (ctx_.IsDebugMode()) g.LanguageId = "1028";
}

void MainWindowLogic::FormShow() {
    // The order matters. The file names and folders set first are what settleLanguage reads.
    // settleEdition comes before buildModelList and buildCatalogueLists, which use the edition.
    // loadTexts builds languages_, which restoreToolLanguage searches. LoadPrinterList takes its
    // default entry from the model list built earlier.
    settleFilesAndOptions();
    settleLanguage();
    reportUnusableLanguageFile();
    if (ctx_.zarvVar) ctx_.zarvVar->ftnVar.Build(ctx_.settings);
    prepareLanguageFile();
    const std::string savedToolLanguage = settleEdition();
    buildModelList();
    view_.loadIcon(ctx_.globals.IconsDir / "icon.ico");
    resetProtocolType();
    buildCatalogueLists();
    loadTexts();
    prepareCommandLibrary();
    LoadPrinterList();
    view_.applyLanguageFont(ctx_.localisation.font());
    restoreToolLanguage(savedToolLanguage);
    checkPrinterLibrary();
    if (ctx_.IsDebugMode()) ctx_.MsgInfo("Test_LangID:" + ctx_.globals.LanguageId + "," + ctx_.globals.LanguageName);
    view_.refreshSelection();
}

// The fixed file names, the program's folders and the option file's values.
void MainWindowLogic::settleFilesAndOptions() {
    AppGlobals& g = ctx_.globals;
    g.LanguageFileName = "UtilityForLabelLanguage.ini";
    g.CatalogueFileName = "PrinterTypeList_Label.ini";
    g.MapFileName = "PrinterMap.ini";
    g.ProtocolFileName = "ProtocolType.ini";
    g.CompanyListFileName = "CompanyPrinterList_Label.txt";
    if (ctx_.constLang) ctx_.constLang->languageFileName = g.LanguageFileName;
    g.ProgramDir = ctx_.env.programDir;
    g.FilesDir = ctx_.env.filesDir();
    g.IconsDir = ctx_.env.iconsDir();
    ctx_.settings.setFilesDir(g.FilesDir);
    g.CompanyType = ctx_.ReadOption("CompanyType");
    g.ToolType = ctx_.ReadOption("ToolType");
    // A missing tool type option means the label tool.
    if (g.ToolType.empty()) g.ToolType = "Label";
    g.OemCo = ctx_.ReadOption("OemCo");
    // Taken from the option file for now; settleEdition replaces it with the edition's own setting
    // when the feature object exists.
    ctx_.localisation.setUseLanguagePrefixes(EditionUsesLanguagePrefixes(g.ToolType, g.OemCo));
    ctx_.DebugLog("ToolType:" + g.ToolType);
    ctx_.DebugLog("OemCo:" + g.OemCo);
    // Emptied here and filled again by buildModelList later in FormShow.
    g.ModelList.clear();
    g.CbtBitmapPath = g.ProgramDir / "CBT.bmp";
}

// Without a usable language file every caption stays empty; say which file
// it is, in English since no text can be read, and go on.
void MainWindowLogic::reportUnusableLanguageFile() {
    const AppGlobals& g = ctx_.globals;
    const std::filesystem::path file = g.FilesDir / g.LanguageFileName;
    std::string problem;
    std::error_code ec;
    // The error_code overload makes a failed check count as missing instead of throwing.
    if (!std::filesystem::exists(file, ec)) {
        problem = "The language file is missing:";
    } else if (auto ini = ctx_.settings.store().file(file); !ini) {
        problem = "The language file cannot be read:";
        // A language the language library serves needs no section of its own.
    } else if (g.LanguageId.empty() || (!ini->hasSection(g.LanguageId) &&
                                        !(IsLibraryLanguage(g.LanguageId) && ctx_.languageLibrary.loaded()))) {
        problem = "The language file is damaged: it has no texts for the language \"" + g.LanguageId + "\":";
    }
    // A usable file returns here without any message.
    if (problem.empty()) return;
    ctx_.DebugLog(problem + " " + file.string());
    // Shown with one Ok button; start-up then continues.
    ctx_.ui.showMessage({"Zarvo Label Utility",
                         problem + "\n" + file.string() + "\n\nThe program goes on without texts.", MsgIcon::Error,
                         MsgButtons::Ok, 0, false});
}

// The language constants' folders and the language library's language and file.
void MainWindowLogic::prepareLanguageFile() {
    const AppGlobals& g = ctx_.globals;
    if (ctx_.constLang) {
        ctx_.constLang->programDir = g.ProgramDir;
        ctx_.constLang->filesDir = g.FilesDir;
        // Settled at entry against the tool type's file, which the label
        // tool may not ship; settle again against the file the window uses.
        ctx_.constLang->languageFileName = g.LanguageFileName;
        // settle now runs with the language file name just set above.
        ctx_.constLang->settle(ctx_.args, ctx_.env.systemLanguageId);
    }
    ctx_.languageLibrary.SetLanguageID(g.LanguageId);
    std::error_code ec;
    auto languageFile = g.FilesDir / g.LanguageFileName;
    // The full file name is handed to the library only when the file exists; otherwise no name is
    // set here.
    if (std::filesystem::exists(languageFile, ec)) ctx_.languageLibrary.SetLanguageFileFullName(languageFile);
}

// The edition, the per-user folder and the system-parameter file; returns
// the saved tool language.
std::string MainWindowLogic::settleEdition() {
    // Without the feature object no edition is made and an empty tool language is returned, so
    // restoreToolLanguage uses LanguageId.
    if (!ctx_.zarvVar) return {};
    const AppGlobals& g = ctx_.globals;
    ctx_.zarvVar->oem = CreateEdition(g.ToolType, g.OemCo, {ctx_.env.localAppData, g.SwitchProgrammer});
    // The edition's prefix setting replaces the one taken from the option file.
    ctx_.localisation.setUseLanguagePrefixes(ctx_.zarvVar->oem->useLanguagePrefixes);
    return ctx_.zarvVar->settleSystemParameters(ctx_.zarvVar->oem->userDataFolder.string());
}

void MainWindowLogic::resetProtocolType() {
    // The marker text shows that this language was set at start-up, not detected.
    ctx_.globals.ChannelLanguage = kLangTspl;
    protocolTypeText_ = ProtocolTypeName(ctx_.globals.ChannelLanguage) + ",InitProtocolType";
}

// The command-language lists and the feature numbers of the catalogue.
void MainWindowLogic::buildCatalogueLists() {
    if (!ctx_.zarvVar) return;
    // Built with the edition that settleEdition just made; all three lists are rebuilt on each
    // FormShow.
    ctx_.zarvVar->protocolLists = BuildProtocolLists(ctx_.settings, ctx_.zarvVar->oem.get());
    ctx_.zarvVar->featureNumbers.Build(ctx_.settings);
    ctx_.zarvVar->parameterLists = ParameterCatalogueLists::Read(ctx_.settings);
}

// The texts of the language, the language list of the panel, the captions.
void MainWindowLogic::loadTexts() {
    const AppGlobals& g = ctx_.globals;
    ctx_.localisation.setLanguage(g.LanguageFileName, g.LanguageId);
    ctx_.localisation.loadKeyTable();
    if (ctx_.constLang) ctx_.constLang->reloadWords();
    // Language names come through ctx_.Text, so they are in the language just set.
    languages_ = BuildLanguageList(edition(), [this](const std::string& key) { return ctx_.Text(key); });
    view_.refreshTexts();
}

// The saved tool language (else the start-up one), when the panel offers it.
void MainWindowLogic::restoreToolLanguage(const std::string& savedToolLanguage) {
    // The saved tool language wins; with none saved, the start-up id is tried. An id the panel
    // does not offer changes nothing.
    std::string wanted = savedToolLanguage.empty() ? ctx_.globals.LanguageId : savedToolLanguage;
    if (auto choice = FindLanguageById(languages_, wanted)) {
        toolLanguageName_ = choice->name;
        switchLanguage(choice->id);
    }
}

// The printer library can create a handle for the mapped library models.
void MainWindowLogic::checkPrinterLibrary() {
    if (!ctx_.printerLibrary) return;
    PrinterLibrary& library = *ctx_.printerLibrary;
    // The probe creates a TSPL handle for the model it is given and destroys it only when creation
    // returned 0. The return code goes back to PrinterLibraryCheck.
    std::string failure = PrinterLibraryCheck(
        ctx_.settings, ctx_.commandLibrary,
        [&library](const std::string& model) {
            PrinterHandle handle{};
            int r = library.PrinterCreator(IoLibrary::Tspl, &handle, model);
            if (r == 0) library.PrinterDestroy(IoLibrary::Tspl, &handle);
            return r;
        },
        [this] {
            if (ctx_.IsDebugMode()) ctx_.MsgInfo("ERRNO:20200628_090601");
        });
    // A non-empty failure text is shown as information, and start-up goes on.
    if (!failure.empty()) ctx_.MsgInfo(failure + "(ERRNO:20200628_101601)");
}

void MainWindowLogic::FormDestroy() {
    ctx_.FreeGlobalObjects();
    ctx_.globals.ModelList.clear();
    languages_.clear();
}

void MainWindowLogic::settleLanguage() {
    AppGlobals& g = ctx_.globals;
    // The normalised system id is used only when no switch has set LanguageId; its name is taken
    // in every case.
    int normalised = NormaliseLanguageId(ctx_.env.systemLanguageId);
    if (g.LanguageId.empty()) g.LanguageId = std::to_string(normalised);
    g.LanguageName = systemLanguageName(normalised);
    std::string list = ctx_.ReadIni(g.LanguageFileName, "LanguageCollect", "List");
    // Commas are added at both ends, so the first and last ids of the list sit between commas like
    // the rest. An id not in the list is replaced by the file's default id and name.
    if (!InNameList(g.LanguageId, "," + list + ",")) {
        g.LanguageId = ctx_.ReadIni(g.LanguageFileName, "LanguageCollect", "DefaultLanguageID");
        g.LanguageName = ctx_.ReadIni(g.LanguageFileName, "LanguageCollect", "DefaultLanguageName");
    }
}

const TOemClass& MainWindowLogic::edition() const {
    // When the feature object has no edition, plainEdition_ is returned.
    if (ctx_.zarvVar && ctx_.zarvVar->oem) return *ctx_.zarvVar->oem;
    return plainEdition_;
}

void MainWindowLogic::buildModelList() {
    AppGlobals& g = ctx_.globals;
    // The edition and the company list file in the files folder decide which models are listed.
    g.ModelList = BuildModelList(edition(), g.FilesDir / g.CompanyListFileName);
    if (ctx_.IsDebugMode()) ctx_.MsgInfo(ModelListDebugText(g.ModelList));
}

void MainWindowLogic::prepareCommandLibrary() {
    bool debug = ctx_.IsDebugMode();
    // Outside debug mode, both the folder and the file are kInvalidLogPath.
    std::string folder = kInvalidLogPath, file = kInvalidLogPath;
    if (debug) {
        folder = ctx_.dev.logFolder(LogBaseFolderFor(ctx_.globals.ToolType), true).string() + "/";
        file = ctx_.log.currentFile().string();
    }
    ctx_.commandLibrary.SetIsDebug(debug);
    ctx_.commandLibrary.SetBaseDbgPath(folder);
    ctx_.commandLibrary.SetLogFile(file);
    ctx_.commandLibrary.SetToolType(ctx_.globals.ToolType);
    ctx_.commandLibrary.SetOemCo(ctx_.globals.OemCo);
    ctx_.commandLibrary.TrySetAppToReady();
}

// ---- printer list ----------------------------------------------------------------

std::string MainWindowLogic::defaultModel() const {
    // Returns the first model that is not blank after trimming; with none, kFallbackModel.
    for (const auto& name : ctx_.globals.ModelList)
        if (!trim(name).empty()) return name;
    return kFallbackModel;
}

// Real-test mode widens the first column from 120 to 300.
int MainWindowLogic::firstColumnWidth() const { return ctx_.IsRealTestMode() ? 300 : 120; }

void MainWindowLogic::LoadPrinterList() {
    // The selection file must exist before the stored index is read below.
    store_.ensureSelectionFile();
    // load falls back to defaultModel(). A NotRead failure also says the default list is in
    // memory; other failures go through reportFailure.
    if (ListResult r = store_.load(defaultModel()); !r) {
        if (r.problem == ListResult::Problem::NotRead)
            ctx_.MsgError(ctx_.Text("FormMain_Label_MSGListNotRead") + " " +
                          ctx_.Text("FormMain_Label_MSGListDefaultInMemory") + "\n" + r.detail);
        else reportFailure(r);
    }
    const std::size_t count = store_.entries().size();
    view_.refreshPrinterList(!firstLoadDone_);
    // After a reload, the remembered row is kept only if the list still reaches it.
    selected_.reset();
    if (remembered_ < count) selected_ = remembered_;
    if (!firstLoadDone_) {
        firstLoadDone_ = true;
        // Lines that are not printers are kept in the file but not shown; say
        // so once, so the user knows the file needs a look.
        if (std::size_t unusable = store_.unusableLines(); unusable > 0)
            ctx_.MsgInfo(replaceAll(ctx_.Text("FormMain_Label_MSGListUnusableLines"), "{0}", std::to_string(unusable)) +
                         "\n" + store_.listFile().string());
        // On the first load only: a blank stored index selects row 0, and a number in range
        // selects that row. Anything else leaves the remembered choice, for example text, a
        // negative value, or "3" with two printers.
        std::string stored = trim(store_.storedIndexText());
        if (stored.empty()) {
            if (count > 0) selected_ = 0;
        } else if (auto n = parseInteger(stored); n && *n >= 0 && static_cast<std::size_t>(*n) < count) {
            selected_ = static_cast<std::size_t>(*n);
        }
    }
    // -1 stands for no selection, which selectPrinter treats as a click on empty space.
    selectPrinter(selected_ ? static_cast<int>(*selected_) : -1);
}

void MainWindowLogic::pinPrinter(const PrinterEntry& entry) {
    // While pinned_ holds an entry, selectPrinter applies it whatever row is asked for.
    pinned_ = entry;
    applySelection(entry);
}

void MainWindowLogic::selectPrinter(int row) {
    // The pinned entry is applied; selected_ and the stored selection are left untouched.
    if (pinned_) {
        applySelection(*pinned_);
        return;
    }
    const auto& list = store_.entries();
    // Empty list: the selection is cleared and nothing is applied, so the globals keep the printer
    // applied last.
    if (list.empty()) {
        selected_.reset();
        view_.refreshSelection();
        return;
    }
    if (row < 0 || static_cast<std::size_t>(row) >= list.size()) {
        // A click on empty space: the remembered printer stays selected. When
        // the list has become shorter than the remembered index, the last
        // printer is selected in full, so the selected printer and what the
        // program works with never differ.
        if (remembered_ >= list.size()) {
            // Example: remembered row 4 with 3 printers left becomes row 2, which is applied in
            // full.
            remembered_ = list.size() - 1;
            selected_ = remembered_;
            applySelection(list[*selected_]);
        } else {
            // The remembered row is still in range, so it is selected again without rewriting the
            // globals.
            selected_ = remembered_;
        }
    } else {
        selected_ = static_cast<std::size_t>(row);
        remembered_ = *selected_;
        applySelection(list[*selected_]);
    }
    // A failed save is only logged; the selection still stands.
    if (IoResult r = store_.saveSelection(*selected_); !r) ctx_.DebugLog("save selection: " + r.error);
    view_.refreshSelection();
}

void MainWindowLogic::applySelection(const PrinterEntry& e) {
    AppGlobals& g = ctx_.globals;
    // A new printer starts from TSPL and text commands; what the previous
    // printer was detected as says nothing about this one.
    g.ChannelLanguage = kLangTspl;
    g.ProtocolFlavour = 1;
    // The language name from the last detection is cleared along with the language and flavour.
    ctx_.printerChannel.printerLanguageName.clear();
    // the model the program works with, told to the command library and
    // to the feature object.
    ResolvedModel m = ResolveModel(ctx_, e, typedVidPid_, [this](const std::string& n) { return identifyUsb(n); });
    g.PrtDefName = m.defName;
    g.PrtBasName = m.basName;
    vidPidText_ = m.vidPidText;
    vidPidList_ = m.vidPidList;
    // The names reach the command library before DoAfterInitParaSetPermission runs and before the
    // feature object selects the model.
    ctx_.commandLibrary.SetPrinterDefName(g.PrtDefName);
    ctx_.commandLibrary.SetPrinterBasName(g.PrtBasName);
    ctx_.commandLibrary.DoAfterInitParaSetPermission();
    ctx_.currentFeature->Select(g.PrtDefName, g.PrtBasName);
    // the printer library's model name.
    g.CurrentMapModel = LookupLibraryModel(ctx_.settings, ctx_.zarvVar ? ctx_.zarvVar->oem.get() : nullptr,
                                           ctx_.commandLibrary, *ctx_.featureSetter, g.PrtBasName, kLibraryModel);
    // permissions and model switches.
    RecomputePermissions(ctx_.globals, ctx_.commandLibrary);
    // the port, told to the connection holder.
    g.CurrentPort = e.portParameter;
    // The channel gets the same port string as CurrentPort.
    ctx_.printerChannel.portSetting = g.CurrentPort;
    TDevNewPrt* holder = ctx_.zarvVar ? &ctx_.zarvVar->devNewPrt : nullptr;
    if (holder) {
        holder->portKindText = e.portType;
        holder->portKindCode = TDevNewPrt::PortKindCode(e.portType);
    }
    // the printer library handle.
    if (int r = ctx_.printerChannel.ChannelCreate(kLibraryModel); r != 0)
        ctx_.MsgError(ResultText(ctx_.channelMessages, "_Err_CreatePrinter", r));
    // the function buttons.
    gateFunctions();
    // the connection object of the command language.
    if (holder) {
        // Runs after ChannelCreate, so LangHandle gives the handle just created.
        holder->SelectLanguage(g.ChannelLanguage);
        holder->connection().model = g.PrtBasName;
        holder->connection().mappedModel = g.CurrentMapModel;
        holder->portSetting = g.CurrentPort;
        holder->connection().SetHandle(ctx_.printerChannel.LangHandle());
    }
}

std::vector<std::string> MainWindowLogic::listPorts(const std::string& kind) {
    // Without a port enumerator the list is empty.
    if (!ctx_.portEnumerator) return {};
    return ListPorts(kind, *ctx_.portEnumerator, ctx_.channelMessages);
}

std::optional<UsbModelMatch> MainWindowLogic::identifyUsb(const std::string& name) {
    // Cleared first, so a message from an earlier match is never shown for this one. Without the
    // library the result is nullopt and the message stays empty.
    lastUsbMessage_.clear();
    if (!ctx_.printerLibrary) return std::nullopt;
    UsbIdentification id = IdentifyUsbPrinter(name, UsbCatalogueFor(*ctx_.currentFeature, name), *ctx_.printerLibrary,
                                              ctx_.env.programDir, ctx_.clock, ctx_.channelMessages);
    // Only a failed match keeps its message, which PrinterCheck later reads through
    // lastUsbMessage().
    lastUsbMessage_ = id.matched ? std::string() : id.message;
    if (!id.matched) return std::nullopt;
    return UsbModelMatch{id.variantName, id.identifierText};
}

void MainWindowLogic::reportFailure(const ListResult& r) {
    switch (r.problem) {
    case ListResult::Problem::None: return;
    case ListResult::Problem::NotRead:
        ctx_.MsgError(ctx_.Text("FormMain_Label_MSGListNotRead") + "\n" + r.detail);
        return;
    case ListResult::Problem::NotSaved:
        ctx_.MsgError(ctx_.Text("FormMain_Label_MSGListNotSaved") + "\n" + r.detail);
        return;
    case ListResult::Problem::Busy: ctx_.MsgError(ctx_.Text("FormMain_Label_MSGListBusy")); return;
    case ListResult::Problem::EntryGone:
        ctx_.MsgError(ctx_.Text("FormMain_Label_MSGPrinterGone"));
        // Show the list as the file now is.
        LoadPrinterList();
        return;
    case ListResult::Problem::BadEntry: ctx_.MsgError(ctx_.Text("FormPrinterManage_MSGNoSeparator")); return;
    }
}

bool MainWindowLogic::deleteSelectedPrinter() {
    if (store_.entries().empty()) return false;
    // With no current selection the remembered row is used; a row past the end returns false.
    if (!selected_) selected_ = remembered_;
    if (*selected_ >= store_.entries().size()) return false;
    if (!ctx_.MsgConfirm(ctx_.Text("FormMain_Label_MSGDeletePrinter"))) return false;
    ListResult r = store_.remove(store_.entries()[*selected_], *selected_);
    if (!r) {
        reportFailure(r);
        return false;
    }
    view_.refreshPrinterList(false);
    // The store may report the row it removed; otherwise the old row is used. The row is then
    // clamped: deleting row 2 of 3 leaves 2 printers and selects row 1. An empty list selects
    // nothing.
    std::size_t index = r.index.value_or(*selected_);
    std::size_t count = store_.entries().size();
    selectPrinter(count == 0 ? -1 : static_cast<int>(index < count ? index : count - 1));
    return true;
}

bool MainWindowLogic::addPrinter(const PrinterEntry& entry) {
    // A field that would break the line format is refused before the list is searched.
    if (entry.fieldBreakingTheLine()) {
        ctx_.MsgError(ctx_.Text("FormPrinterManage_MSGNoSeparator"));
        return false;
    }
    // The same model on the same port is most likely a second click; adding
    // it again is allowed, but only when the user says so.
    const auto& shown = store_.entries();
    bool same = std::any_of(shown.begin(), shown.end(), [&entry](const PrinterEntry& e) {
        // Trimmed and case-insensitive: " zl-420t " on "usb" matches "ZL-420T" on "USB" when the
        // port parameters match too.
        return equalsIgnoreCase(trim(e.name), trim(entry.name)) &&
               equalsIgnoreCase(trim(e.portType), trim(entry.portType)) &&
               equalsIgnoreCase(trim(e.portParameter), trim(entry.portParameter));
    });
    if (same && !ctx_.MsgConfirm(replaceAll(ctx_.Text("FormPrinterManage_MSGDuplicate"), "{0}",
                                            entry.name + ", " + entry.portParameter)))
        return false;
    ListResult r = store_.append(entry);
    if (!r) {
        reportFailure(r);
        return false;
    }
    // The list is reloaded first, so the appended entry is in entries(). The store's index is
    // selected, or the last row when it gives none.
    LoadPrinterList();
    selectPrinter(static_cast<int>(r.index.value_or(store_.entries().size() - 1)));
    return true;
}

bool MainWindowLogic::modifyPrinter(const PrinterEntry& entry) {
    auto shown = rememberedEntry();
    if (!shown) {
        // With no remembered entry this is reported as EntryGone, which also reloads the list.
        reportFailure({ListResult::Problem::EntryGone, {}, {}});
        return false;
    }
    return modifyPrinter(*shown, entry);
}

bool MainWindowLogic::modifyPrinter(const PrinterEntry& shown, const PrinterEntry& entry) {
    if (entry.fieldBreakingTheLine()) {
        ctx_.MsgError(ctx_.Text("FormPrinterManage_MSGNoSeparator"));
        return false;
    }
    // The shown entry and its row both go to the store so that it can locate the line to replace.
    ListResult r = store_.replace(shown, remembered_, entry);
    if (!r) {
        reportFailure(r);
        return false;
    }
    // The entry may have moved when another program changed the list.
    remembered_ = r.index.value_or(remembered_);
    LoadPrinterList();
    selectPrinter(static_cast<int>(remembered_));
    return true;
}

bool MainWindowLogic::readdressPrinter(const std::string& address) {
    // The address is checked as the parameter of a NET port setting; an invalid one is named in
    // the message.
    if (!ParsePortSetting("NET," + address)) {
        ctx_.MsgError(replaceAll(ctx_.Text("FormPrinterManage_MSGAddressInvalid"), "{0}", address));
        return false;
    }
    auto shown = rememberedEntry();
    ListResult r =
        shown ? store_.readdress(*shown, remembered_, address) : ListResult{ListResult::Problem::EntryGone, {}, {}};
    if (!r) {
        reportFailure(r);
        return false;
    }
    remembered_ = r.index.value_or(remembered_);
    LoadPrinterList();
    selectPrinter(static_cast<int>(remembered_));
    return true;
}

// ---- texts and language ------------------------------------------------------------

std::string MainWindowLogic::caption() const {
    const AppGlobals& g = ctx_.globals;
    // The edition builds the title from the caption text and the language file's Global/_Version
    // value.
    return edition().MainWindowTitle(ctx_.Text("FormMain_Label_Caption"),
                                     ctx_.ReadIni(g.LanguageFileName, "Global", "_Version"));
}

const std::string& MainWindowLogic::languageId() const { return ctx_.globals.LanguageId; }

bool MainWindowLogic::switchLanguageByName(const std::string& name) {
    auto choice = FindLanguageByName(languages_, name);
    if (!choice) return false;
    toolLanguageName_ = choice->name;
    switchLanguage(choice->id);
    return true;
}

void MainWindowLogic::switchLanguage(const std::string& id) {
    AppGlobals& g = ctx_.globals;
    g.LanguageId = id;
    ctx_.languageLibrary.SetLanguageID(id);
    ctx_.localisation.setLanguage(g.LanguageFileName, id);
    ctx_.localisation.loadKeyTable();
    if (ctx_.constLang) ctx_.constLang->setLanguage(id);
    // The names of the languages are texts too.
    auto shown = FindLanguageByName(languages_, toolLanguageName_);
    std::string shownId = shown ? shown->id : id;
    languages_ = BuildLanguageList(edition(), [this](const std::string& key) { return ctx_.Text(key); });
    if (auto c = FindLanguageById(languages_, shownId)) toolLanguageName_ = c->name;
    view_.refreshTexts();
    // The view's texts are refreshed first, then the language's font is applied.
    view_.applyLanguageFont(ctx_.localisation.font());
}

// ---- function buttons and system options ----------------------------------------------

void MainWindowLogic::gateFunctions() {
    const AppGlobals& g = ctx_.globals;
    GatingInputs in;
    in.prtDefName = g.PrtDefName;
    in.prtBasName = g.PrtBasName;
    in.currentPort = g.CurrentPort;
    in.debugMode = ctx_.IsDebugMode();
    // Without a feature object both switches are 0, which leaves the lists to decide.
    in.frontLearnSwitch = ctx_.currentFeature ? ctx_.currentFeature->frontLearnSwitch : 0;
    in.commandTestSwitch = ctx_.currentFeature ? ctx_.currentFeature->commandTestSwitch : 0;
    // The catalogue is read only for the keys the gating asks for.
    in.catalogueList = [this](const std::string& key) { return CatalogueList(ctx_.settings, key); };
    in.lists = {lists::kNoTextPrintList,
                lists::kPaperLevelLearningList,
                lists::kNoOptionsList,
                lists::kContinuousPaperList,
                lists::kContinuousPaper2List,
                lists::kFrontLearnList,
                lists::kReadIpList,
                lists::kNoCommandTestList,
                lists::kCommandTestList,
                lists::kWifiFirmwareList,
                lists::kRfidList,
                lists::kBatchUpdateList,
                lists::kDfuOnComList};
    // The result is kept in gating_ for the view, which is then told to refresh its buttons.
    gating_ = GateFunctionButtons(in);
    view_.refreshFunctions();
}

std::optional<std::string> MainWindowLogic::functionCaption(const std::string& button) const {
    const FunctionButton* b = FindFunctionButton(button);
    // A button that is unknown or has no language key gets no caption.
    if (!b || !b->languageKey) return std::nullopt;
    std::string text = ctx_.Text(b->languageKey);
    // An empty text falls back to the second key, and then to the designed caption below.
    if (text.empty() && b->fallbackKey) text = ctx_.Text(b->fallbackKey);
    // Without a text (no usable language file) the button keeps the caption
    // it was designed with rather than going blank.
    if (text.empty()) text = b->designedCaption;
    return text;
}

std::string MainWindowLogic::text(const std::string& key) const { return ctx_.Text(key); }

SelectedPrinterNames MainWindowLogic::selectedPrinterNames() const {
    const AppGlobals& g = ctx_.globals;
    return {g.PrtDefName, g.PrtBasName, g.CurrentMapModel};
}

bool MainWindowLogic::debugMode() { return ctx_.IsDebugMode(); }

void MainWindowLogic::showJobFailure(const std::string& messageKey, int code) {
    ctx_.MsgError(ResultText(ctx_.channelMessages, messageKey, code));
}

void MainWindowLogic::showResolvedNames() {
    if (!ctx_.IsDebugMode()) return;
    ctx_.MsgInfo("Test - PrtDefName:" + ctx_.globals.PrtDefName + ",PrtBasName:" + ctx_.globals.PrtBasName);
}

bool MainWindowLogic::realTestRowsVisible() const { return ctx_.IsRealTestMode(); }

std::string MainWindowLogic::optionCaption(const std::string& base) const {
    std::string caption = base;
    // The real-test marker goes before the common suffix text.
    if (ctx_.IsRealTestMode()) caption += "(TEST_DBGF1OFREALISY)";
    return caption + ctx_.Text("Lang_All_00010002_11");
}

void MainWindowLogic::setToolLanguage(const std::string& name) {
    auto choice = FindLanguageByName(languages_, name);
    // A name the list does not know writes an empty id. A failed write is shown, and the switch is
    // still tried.
    std::string id = choice ? choice->id : std::string();
    if (IoResult r = ctx_.settings.WriteSysPm(kSysPmSection, kToolLanguageKey, id); !r) ctx_.MsgError(r.error);
    switchLanguageByName(name);
}

std::optional<std::string> MainWindowLogic::savedToolLanguageName() {
    // The saved id is mapped back through languages_; an id missing from the current list gives
    // nothing.
    if (auto choice = FindLanguageById(languages_, ctx_.settings.ReadSysPm(kSysPmSection, kToolLanguageKey)))
        return choice->name;
    return std::nullopt;
}

void MainWindowLogic::DebugLog(const std::string& line) { ctx_.DebugLog(line); }

}  // namespace zarvo
