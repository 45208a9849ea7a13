#pragma once
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zarvo {

class Settings;

// The number the parameter button gives its choice of form (written to the
// developer log). Kinds 2, 12, 16 and 18 stand for two windows each; the
// window is ParameterForm below.
enum class ParameterFormKind : int {
    AvocetBittern = 1,
    Ibis = 2,
    Egret = 3,
    Tanager = 4,
    Oriole = 5,
    Puffin = 6,
    Shrike = 7,
    Merlin = 8,
    Warbler = 9,
    Plover = 10,
    Vireo = 11,
    Siskin = 12,
    Curlew = 13,
    Godwit = 14,
    Thrush = 15,
    Avocet = 16,
    Linnet = 17,
    Dunlin = 18,
    Kestrel = 19,
    Unlisted = 20,  // no list names the model: the Curlew form
};

// The parameter windows (T_frmParaSet_<name>).
enum class ParameterForm : int {
    Godwit,
    Dunlin,
    Dunlin_Seagull,
    Avocet,
    Avocet_Seagull,
    Avocet_Bittern,
    Siskin,
    Siskin_Seagull,
    Ibis,
    Thrush,
    Warbler,
    Merlin,
    Vireo,
    Tanager,
    Shrike,
    Puffin,
    Oriole,
    Curlew,
    Kestrel,
    Plover,
    Egret,
    Linnet,
};

// Every window, in the order above.
const std::vector<ParameterForm>& AllParameterForms();
// "Godwit", "Dunlin_Seagull", … (the block layouts use the same names).
const char* ParameterFormName(ParameterForm form);
// "T_frmParaSet_Godwit", …
std::string ParameterFormWindowName(ParameterForm form);
// The window of a name ParameterFormName gives; nullopt for any other.
std::optional<ParameterForm> ParameterFormNamed(std::string_view name);

// The minimum firmware versions passed to the version query: the Siskin and
// Dunlin families, and the Avocet family.
inline constexpr const char* kSiskinDunlinMinimumVersion = "1.0.0";
inline constexpr const char* kAvocetMinimumVersion = "1.03.0";

// The [ParameterSet] lists the choice reads. Most are read once when the main
// window loads the catalogue; the Merlin, Warbler and Vireo lists are read
// again at every click (see ReadAgainPerClick).
class ParameterCatalogueLists {
public:
    // Every key below from the catalogue (with the lists the catalogue
    // readers append).
    static ParameterCatalogueLists Read(const Settings& settings);
    // The keys read again at every click.
    static const std::vector<std::string>& PerClickKeys();
    // Every key the choice reads.
    static const std::vector<std::string>& Keys();
    void ReadAgainPerClick(const Settings& settings);

    // The list of `key` ("" when it was not read).
    const std::string& of(std::string_view key) const;
    void set(const std::string& key, std::string list) { lists_[key] = std::move(list); }
    bool empty() const { return lists_.empty(); }

private:
    std::map<std::string, std::string, std::less<>> lists_;
};

// What the choice depends on. The USB identification and the version query
// are printer exchanges: they are asked only when a rule needs them.
struct ParameterDispatchFacts {
    std::string defName;  // PrtDefName
    std::string basName;  // PrtBasName
    const ParameterCatalogueLists* catalogue = nullptr;
    // The identification text of the attached USB printer ("VID_…&PID_…").
    std::function<std::string()> usbIdentification;
    // Whether the printer answers the version query for this minimum version.
    std::function<bool(std::string_view minimumVersion)> answersVersionQuery;
};

struct ParameterFormChoice {
    ParameterFormKind kind = ParameterFormKind::Unlisted;
    ParameterForm form = ParameterForm::Curlew;
    // The developer's box after the choice: the list that chose the form,
    // or "Other Prt...(<model>)" for a model no list names.
    std::string debugText;
};

// The first rule that matches, in this order (the model is PrtBasName
// unless a rule says PrtDefName):
//   1 Whimbrel_NoNet → Avocet_Bittern;  2 Ibis → Egret (kind 3) when the
//   USB identification holds the second hardware family's prefix, else Ibis;
//   3 Egret, the Bluetooth front list or the second Egret list → Egret;
//   4 Tanager; 5 Oriole; 6 Puffin; 7 Shrike; 8 Merlin or the built-in three-
//   and one-model lists; 9 Warbler; 10 Plover; 11 Vireo or its one-model
//   list; 12 Siskin (Siskin_Seagull when the version query is not answered);
//   13 Curlew or Nuthatch; 14 Godwit; 15 Thrush; 16 Whimbrel → Avocet
//   (Avocet_Seagull when silent); 17 the Linnet list; 18 Dunlin
//   (Dunlin_Seagull when silent); 19 Kestrel, or PrtDefName in the two-model
//   list; 20 anything else → Curlew.
ParameterFormChoice ChooseParameterForm(const ParameterDispatchFacts& facts);

// The developer log line of a choice: "ParameterFormKind:<n>,<window>".
std::string ParameterFormLogLine(const ParameterFormChoice& choice);

// The windows that can be shown for a choice. The window layer registers a
// function per window that shows it modally and returns once it has closed
// and been freed; windows not built yet are simply not registered.
class ParameterFormRegistry {
public:
    using Show = std::function<void(const ParameterFormChoice& choice)>;
    void add(ParameterForm form, Show show) { shows_[form] = std::move(show); }
    bool has(ParameterForm form) const { return shows_.count(form) != 0; }
    // Shows the chosen window; false when none is registered for it.
    bool show(const ParameterFormChoice& choice) const;

private:
    std::map<ParameterForm, Show> shows_;
};

}  // namespace zarvo
