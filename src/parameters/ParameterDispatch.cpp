/*
 * Names the parameter forms, reads the model catalogue's name lists for each form family, and
 * picks the form for the selected printer. ChooseParameterForm tests the catalogue lists and
 * several compiled-in lists in a fixed order, and the first list holding the model decides. The
 * choice carries the matching list text with it. ParameterFormRegistry then calls the handler
 * registered for the chosen form. The catalogue lists are read once, and three of them can be
 * refreshed on each click.
 */
#include "parameters/ParameterDispatch.h"

#include "catalogue/ModelCatalogue.h"
#include "catalogue/ModelLists.h"
#include "catalogue/UsbIdentifiers.h"
#include "core/TextFiles.h"

namespace zarvo {

namespace {

struct FormName {
    ParameterForm form;
    const char* name;
};

// This order gives AllParameterForms its order. Each name is the suffix of the window name
// "T_frmParaSet_<name>".
constexpr FormName kFormNames[] = {
    {ParameterForm::Godwit, "Godwit"},
    {ParameterForm::Dunlin, "Dunlin"},
    {ParameterForm::Dunlin_Seagull, "Dunlin_Seagull"},
    {ParameterForm::Avocet, "Avocet"},
    {ParameterForm::Avocet_Seagull, "Avocet_Seagull"},
    {ParameterForm::Avocet_Bittern, "Avocet_Bittern"},
    {ParameterForm::Siskin, "Siskin"},
    {ParameterForm::Siskin_Seagull, "Siskin_Seagull"},
    {ParameterForm::Ibis, "Ibis"},
    {ParameterForm::Thrush, "Thrush"},
    {ParameterForm::Warbler, "Warbler"},
    {ParameterForm::Merlin, "Merlin"},
    {ParameterForm::Vireo, "Vireo"},
    {ParameterForm::Tanager, "Tanager"},
    {ParameterForm::Shrike, "Shrike"},
    {ParameterForm::Puffin, "Puffin"},
    {ParameterForm::Oriole, "Oriole"},
    {ParameterForm::Curlew, "Curlew"},
    {ParameterForm::Kestrel, "Kestrel"},
    {ParameterForm::Plover, "Plover"},
    {ParameterForm::Egret, "Egret"},
    {ParameterForm::Linnet, "Linnet"},
};

// Static, so the reference returned by `of` for an unknown key stays valid.
const std::string kNoList;

}  // namespace

const std::vector<ParameterForm>& AllParameterForms() {
    // Built once, on the first call.
    static const std::vector<ParameterForm> forms = [] {
        std::vector<ParameterForm> out;
        for (const FormName& f : kFormNames) out.push_back(f.form);
        return out;
    }();
    return forms;
}

const char* ParameterFormName(ParameterForm form) {
    for (const FormName& f : kFormNames)
        if (f.form == form) return f.name;
    // An unknown form gives an empty name, so its window name is just "T_frmParaSet_".
    return "";
}

std::string ParameterFormWindowName(ParameterForm form) {
    return std::string("T_frmParaSet_") + ParameterFormName(form);
}

// The match is exact and case-sensitive against the names in kFormNames.
std::optional<ParameterForm> ParameterFormNamed(std::string_view name) {
    for (ParameterForm form : AllParameterForms())
        if (name == ParameterFormName(form)) return form;
    return std::nullopt;
}

// ---- catalogue lists -----------------------------------------------------------

const std::vector<std::string>& ParameterCatalogueLists::Keys() {
    // These keys include two with no form of their own: the Nuthatch list leads to the Curlew
    // form, and both Whimbrel lists lead to Avocet forms.
    static const std::vector<std::string> keys = {
        "Whimbrel_NoNetParameterSetting", "Ibis_ParameterSetting",     "Egret_ParameterSetting",
        "Tanager_ParameterSetting",       "Oriole_ParameterSetting",   "Puffin_ParameterSetting",
        "Shrike_ParameterSetting",        "Merlin_ParameterSetting",   "Warbler_ParameterSetting",
        "Plover_ParameterSetting",        "Vireo_ParameterSetting",    "Siskin_ParameterSetting",
        "Curlew_ParameterSetting",        "Nuthatch_ParameterSetting", "Godwit_ParameterSetting",
        "Thrush_ParameterSetting",        "Whimbrel_ParameterSetting", "Dunlin_ParameterSetting",
        "Kestrel_ParameterSetting",
    };
    return keys;
}

const std::vector<std::string>& ParameterCatalogueLists::PerClickKeys() {
    // These three are read again on each click by ReadAgainPerClick, which overwrites only them.
    static const std::vector<std::string> keys = {"Merlin_ParameterSetting", "Warbler_ParameterSetting",
                                                  "Vireo_ParameterSetting"};
    return keys;
}

ParameterCatalogueLists ParameterCatalogueLists::Read(const Settings& settings) {
    ParameterCatalogueLists lists;
    for (const std::string& key : Keys()) lists.set(key, CatalogueList(settings, key));
    return lists;
}

void ParameterCatalogueLists::ReadAgainPerClick(const Settings& settings) {
    for (const std::string& key : PerClickKeys()) set(key, CatalogueList(settings, key));
}

// A key that was never read gives the empty list.
const std::string& ParameterCatalogueLists::of(std::string_view key) const {
    auto it = lists_.find(key);
    return it == lists_.end() ? kNoList : it->second;
}

// ---- the choice ------------------------------------------------------------------

ParameterFormChoice ChooseParameterForm(const ParameterDispatchFacts& facts) {
    // Without a catalogue every key maps to the empty list, leaving only the compiled-in lists and
    // defName to match.
    static const ParameterCatalogueLists kNone;
    const ParameterCatalogueLists& catalogue = facts.catalogue ? *facts.catalogue : kNone;
    const std::string& model = facts.basName;
    auto in = [&](const char* key) { return InNameList(model, catalogue.of(key)); };
    auto listed = [&](const std::string& list) { return InNameList(model, list); };
    // Without a query callback the answer is false, which selects the Seagull forms.
    auto answers = [&](const char* version) { return facts.answersVersionQuery && facts.answersVersionQuery(version); };
    auto chose = [&](ParameterFormKind kind, ParameterForm form, const char* key) {
        return ParameterFormChoice{kind, form, catalogue.of(key)};
    };
    using K = ParameterFormKind;
    using F = ParameterForm;

    // The order of these tests matters: a model in several lists gets the first match. The NoNet
    // list is tested before the plain Whimbrel list, so its models get Avocet_Bittern.
    if (in("Whimbrel_NoNetParameterSetting"))
        return chose(K::AvocetBittern, F::Avocet_Bittern, "Whimbrel_NoNetParameterSetting");
    if (in("Ibis_ParameterSetting")) {
        // When the USB identification contains the family prefix, an Ibis-listed model opens the
        // Egret form but still carries the Ibis list.
        const std::string usb = facts.usbIdentification ? facts.usbIdentification() : std::string();
        if (usb.find(usbids::kHardwareFamilyPrefix) != std::string::npos)
            return chose(K::Egret, F::Egret, "Ibis_ParameterSetting");
        return chose(K::Ibis, F::Ibis, "Ibis_ParameterSetting");
    }
    if (in("Egret_ParameterSetting") || listed(lists::kBluetoothFrontList) || listed(lists::kEgret2List))
        return chose(K::Egret, F::Egret, "Egret_ParameterSetting");
    if (in("Tanager_ParameterSetting")) return chose(K::Tanager, F::Tanager, "Tanager_ParameterSetting");
    if (in("Oriole_ParameterSetting")) return chose(K::Oriole, F::Oriole, "Oriole_ParameterSetting");
    if (in("Puffin_ParameterSetting")) return chose(K::Puffin, F::Puffin, "Puffin_ParameterSetting");
    if (in("Shrike_ParameterSetting")) return chose(K::Shrike, F::Shrike, "Shrike_ParameterSetting");
    if (in("Merlin_ParameterSetting") || listed(lists::kMerlinThreeModelList) || listed(lists::kMerlinOneModelList))
        return chose(K::Merlin, F::Merlin, "Merlin_ParameterSetting");
    if (in("Warbler_ParameterSetting")) return chose(K::Warbler, F::Warbler, "Warbler_ParameterSetting");
    if (in("Plover_ParameterSetting")) return chose(K::Plover, F::Plover, "Plover_ParameterSetting");
    if (in("Vireo_ParameterSetting") || listed(lists::kVireoOneModelList))
        return chose(K::Vireo, F::Vireo, "Vireo_ParameterSetting");
    // Models that answer the version query get Siskin; the others get Siskin_Seagull.
    if (in("Siskin_ParameterSetting"))
        return chose(K::Siskin, answers(kSiskinDunlinMinimumVersion) ? F::Siskin : F::Siskin_Seagull,
                     "Siskin_ParameterSetting");
    if (in("Curlew_ParameterSetting")) return chose(K::Curlew, F::Curlew, "Curlew_ParameterSetting");
    if (in("Nuthatch_ParameterSetting")) return chose(K::Curlew, F::Curlew, "Nuthatch_ParameterSetting");
    if (in("Godwit_ParameterSetting")) return chose(K::Godwit, F::Godwit, "Godwit_ParameterSetting");
    if (in("Thrush_ParameterSetting")) return chose(K::Thrush, F::Thrush, "Thrush_ParameterSetting");
    if (in("Whimbrel_ParameterSetting"))
        return chose(K::Avocet, answers(kAvocetMinimumVersion) ? F::Avocet : F::Avocet_Seagull,
                     "Whimbrel_ParameterSetting");
    // Linnet comes from a compiled-in list and is tested before Dunlin and Kestrel.
    if (listed(lists::kLinnetList)) return ParameterFormChoice{K::Linnet, F::Linnet, lists::kLinnetList};
    if (in("Dunlin_ParameterSetting"))
        return chose(K::Dunlin, answers(kSiskinDunlinMinimumVersion) ? F::Dunlin : F::Dunlin_Seagull,
                     "Dunlin_ParameterSetting");
    // Kestrel also matches on defName rather than basName.
    if (in("Kestrel_ParameterSetting") || InNameList(facts.defName, lists::kKestrelTwoModelList))
        return chose(K::Kestrel, F::Kestrel, "Kestrel_ParameterSetting");
    // The fallback uses the Curlew form, and its list field carries a label with the model name
    // instead of a list.
    return ParameterFormChoice{K::Unlisted, F::Curlew, "Other Prt...(" + model + ")"};
}

// For example: "ParameterFormKind:<kind number>,T_frmParaSet_Kestrel".
std::string ParameterFormLogLine(const ParameterFormChoice& choice) {
    return "ParameterFormKind:" + std::to_string(static_cast<int>(choice.kind)) + "," +
           ParameterFormWindowName(choice.form);
}

bool ParameterFormRegistry::show(const ParameterFormChoice& choice) const {
    auto it = shows_.find(choice.form);
    // Returns false when the form has no entry or its handler is empty; otherwise the handler runs
    // before show returns.
    if (it == shows_.end() || !it->second) return false;
    it->second(choice);
    return true;
}

}  // namespace zarvo
