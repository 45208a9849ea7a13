/*
 * Holds the per-model feature fields, which the virtual slots fill during SetUp and which the
 * query methods (UsbMatch, TemporaryCheck, MapToolVersion, VidPidDisplay, BuildToolVersionList)
 * read afterwards. The required order is SetUp before any query, then Select, which stores the
 * selection names and runs PrinterSelected. Reset is guarded by resetDone, so fields are only
 * emptied once per AllowReset. In the plain object every slot is empty, so every query answers
 * with an empty or unmatched result.
 */
#include "catalogue/TFtnABase.h"

#include "catalogue/ModelNames.h"
#include "catalogue/ToolVersions.h"
#include "core/TextFiles.h"

namespace zarvo {

VidPidMatcher ContainsVidPid(std::string vidPid) {
    // Identifier texts come from different enumerations that may spell the
    // hex digits in either case; the letters "VID_"/"PID_" likewise.
    return [needle = std::move(vidPid)](const std::string& text) {
        // An empty identifier produces a matcher that rejects every text, instead of one that
        // matches anything.
        return !needle.empty() && containsIgnoreCase(text, needle);
    };
}

void TFtnABase::Reset() {
    // A repeated Reset without AllowReset does nothing, so values the slots have already set
    // survive.
    if (resetDone) return;
    vidPidA.clear();
    vidPidB.clear();
    vidPidC.clear();
    variantNameA.clear();
    variantNameB.clear();
    variantNameC.clear();
    modelName1.clear();
    modelName2.clear();
    match1List.clear();
    match1ForAll = false;
    matcher1 = nullptr;
    match1Result.clear();
    match1VidPid.clear();
    match2List.clear();
    match2ForAll = false;
    matcher2 = nullptr;
    match2Result.clear();
    match2VidPid.clear();
    matcher3 = nullptr;
    vidPidDisplayList.clear();
    vidPidDisplayText1.clear();
    vidPidDisplayText2.clear();
    tempCheck1List.clear();
    tempCheck1 = nullptr;
    tempCheck1Result.clear();
    tempCheck2List.clear();
    tempCheck2 = nullptr;
    tempCheck2Result.clear();
    version1Model.clear();
    version2Model.clear();
    versionMappingOn = version2Allowed = version99Offered = versionMustBeChosen = false;
    version1Described = version2DescribedAsV2 = version2DescribedAsV4 = false;
    prtDefName.clear();
    prtBasName.clear();
    commandTestSwitch = 0;
    frontLearnSwitch = 0;
    resetDone = true;
}

void TFtnABase::SetUp() {
    // AllowReset must come first, or the guard would keep the previous selection's fields; the
    // slots run after Reset so their values are not wiped.
    AllowReset();
    Reset();
    SetVersionModels();
    SetIdentity();
    SetVidPidDisplay();
    SetTemporaryChecks();
}

void TFtnABase::Select(const std::string& defName, const std::string& basName) {
    prtDefName = defName;
    prtBasName = basName;
    // The names are stored first because overrides such as the Lapwing class read prtBasName
    // through HardwareVariant.
    PrinterSelected(defName);
}

std::string TFtnABase::HardwareVariant() const {
    // The model entered once but built in two hardware variants; its
    // variants are told apart by the USB variant families.
    if (prtBasName.empty()) return "0";
    // Example: prtBasName equal to kZM300B gives "2"; an empty name or any other model gives "0".
    if (prtBasName == models::kZM300A) return "1";
    if (prtBasName == models::kZM300B) return "2";
    return "0";
}

std::string TFtnABase::MapToolVersion(const std::string& entryName, const std::string& key) const {
    (void)entryName;
    // entryName is ignored. Key "1" returns version1Model even when it is empty, key "2" needs
    // version2Allowed, and keys such as "0" or "99" map to nothing.
    if (!versionMappingOn) return {};
    if (key == "1") return version1Model;
    if (key == "2" && version2Allowed) return version2Model;
    return {};
}

std::string TFtnABase::VidPidDisplay(const std::string& name) const {
    if (!InNameList(name, vidPidDisplayList)) return {};
    return vidPidDisplayText1 + "," + vidPidDisplayText2;
}

FeatureUsbMatch TFtnABase::UsbMatch(const std::string& name, const std::string& identifierText,
                                    bool allowFallback) const {
    FeatureUsbMatch r;
    // Group 1 applies when it is for all names or the name is in its list, and its matcher
    // accepts. If that fails, group 2 tries matcher2 and then matcher3, which yields variant C.
    // matcher3 is only reached when group 2 applies.
    if ((match1ForAll || InNameList(name, match1List)) && matcher1 && matcher1(identifierText)) {
        r = {true, match1Result, match1VidPid};
    } else if (match2ForAll || InNameList(name, match2List)) {
        if (matcher2 && matcher2(identifierText)) r = {true, match2Result, match2VidPid};
        else if (matcher3 && matcher3(identifierText)) r = {true, variantNameC, vidPidC};
    }
    // The fallback applies only when nothing matched: modelName1 becomes modelName2 with an empty
    // VID/PID, for example kZM300 becomes kZM300A.
    if (!r.matched && allowFallback && !modelName1.empty() && name == modelName1) r = {true, modelName2, ""};
    return r;
}

std::string TFtnABase::TemporaryCheck(const std::string& name, const std::string& typedText) const {
    // The first check that applies and accepts wins, so check 2 is never consulted when check 1
    // succeeds.
    if (InNameList(name, tempCheck1List) && tempCheck1 && tempCheck1(typedText)) return tempCheck1Result;
    if (InNameList(name, tempCheck2List) && tempCheck2 && tempCheck2(typedText)) return tempCheck2Result;
    return {};
}

void TFtnABase::BuildToolVersionList(KeyNameList& keyNames, TObj_Ult_PrtVerOfToolMg& records,
                                     const std::function<std::string(const std::string&)>& text) const {
    // Both outputs are emptied and then filled only through add, so line i of keyNames always
    // corresponds to record i.
    keyNames.Clear();
    records.Clear();
    auto add = [&](const std::string& key, const std::string& name, const std::string& description) {
        keyNames.Add(key, name);
        records.Add(std::make_unique<TObj_Ult_PrtVerOfToolA>(key, name, description));
    };
    // Without a text callback every language text is empty, so descriptions reduce to the bare
    // version labels.
    auto tx = [&](const char* key) { return text ? text(key) : std::string(); };
    const std::string pattern = tx("Lang_All_00210373_11");
    // The pattern's "[{0}]" placeholder is replaced, for example with "V1.04.XX".
    auto versionText = [&](const char* v) { return replaceAll(pattern, "[{0}]", v); };
    auto describe = [&](const std::string& t) { return tx("Lang_All_00210351_11") + tx("Lang_All_00010002_11") + t; };

    // Key "0" always comes first, with an empty name and description.
    add("0", "", "");
    if (version1Described) {
        const std::string t1 = versionText("V1.04.XX");
        add("1", "1(" + t1 + ")", describe(t1));
    } else {
        add("1", "1", "1");
    }
    if (version2Allowed) {
        // When both description flags are set, the V2 form wins over the V4 form.
        if (version2DescribedAsV2) {
            const std::string t2 = versionText("V2.XX.XX");
            add("2", "2(" + t2 + ")", describe(t2));
        } else if (version2DescribedAsV4) {
            const std::string t4 = versionText("V4.XX.XX");
            add("2", "2(" + t4 + ")", describe(t4));
        } else {
            add("2", "2", "2");
        }
    }
    // Key "99" is always the last entry and only appears when SetFlags offered it in real-test
    // mode.
    if (version99Offered) {
        const std::string t = tx("Lang_All_00210378_11");
        add("99", "99(" + t + ")", t);
    }
}

std::string TFtnABase::VersionDescription(const std::string& versionName, const TObj_Ult_PrtVerOfToolMg& records,
                                          bool* found) {
    // Searches by shown name, not by key; the first equal name wins, and found may be null.
    for (std::size_t i = 0; i < records.Count(); ++i) {
        if (records.At(i).name == versionName) {
            if (found) *found = true;
            return records.At(i).description;
        }
    }
    if (found) *found = false;
    return {};
}

}  // namespace zarvo
