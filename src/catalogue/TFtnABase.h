#pragma once
#include <functional>
#include <string>

namespace zarvo {

class TObj_Ult_PrtVerOfToolMg;
struct KeyNameList;

// A test on the identifier text of a USB device ("VID_xxxx&PID_xxxx").
using VidPidMatcher = std::function<bool(const std::string& identifierText)>;
// A matcher that accepts texts containing `vidPid` (hex digits in any case).
VidPidMatcher ContainsVidPid(std::string vidPid);

// Outcome of matching a connected device against the selected entry.
struct FeatureUsbMatch {
    bool matched = false;
    std::string model;   // model name the device identifies
    std::string vidPid;  // VID/PID text to show after "VPID:" (may be empty)
};

// The per-model feature object: which USB identifiers stand for which
// internal model name, which tool-versions map to other models, and two
// switches that override the catalogue for two buttons. The plain object
// knows nothing: every question answers "no".
class TFtnABase {
public:
    TFtnABase() = default;
    virtual ~TFtnABase() = default;
    TFtnABase(const TFtnABase&) = delete;
    TFtnABase& operator=(const TFtnABase&) = delete;

    // --- fields, in declaration order -------------------------------------
    bool resetDone = false;
    std::string vidPidA, vidPidB, vidPidC;
    std::string variantNameA, variantNameB, variantNameC;
    std::string modelName1, modelName2;
    std::string match1List;
    bool match1ForAll = false;
    VidPidMatcher matcher1;
    std::string match1Result, match1VidPid;
    std::string match2List;
    bool match2ForAll = false;
    VidPidMatcher matcher2;
    std::string match2Result, match2VidPid;
    VidPidMatcher matcher3;
    std::string vidPidDisplayList, vidPidDisplayText1, vidPidDisplayText2;
    std::string tempCheck1List;
    VidPidMatcher tempCheck1;
    std::string tempCheck1Result;
    std::string tempCheck2List;
    VidPidMatcher tempCheck2;
    std::string tempCheck2Result;
    std::string version1Model, version2Model;
    bool versionMappingOn = false;
    bool version2Allowed = false;
    bool version99Offered = false;
    bool versionMustBeChosen = false;
    bool version1Described = false;
    bool version2DescribedAsV2 = false;
    bool version2DescribedAsV4 = false;
    std::string prtDefName, prtBasName;  // mirror AppGlobals::PrtDefName and PrtBasName (Select)
    int commandTestSwitch = 0;           // 0 follow the catalogue, 1 show, 2 hide
    int frontLearnSwitch = 0;

    // --- virtual slots ----------------------------------------------------
    virtual void SetVersionModels() {}
    virtual void SetIdentity() {}
    virtual void SetVidPidDisplay() {}
    virtual void SetTemporaryChecks() {}
    virtual void PrinterSelected(const std::string& entryName) { (void)entryName; }

    // --- operations -----------------------------------------------------------
    // Empties every field once per set-up (see AllowReset).
    void Reset();
    void AllowReset() { resetDone = false; }
    // AllowReset, Reset, then slots 1 to 4.
    void SetUp();
    // Stores the names of the selection, then runs PrinterSelected.
    void Select(const std::string& defName, const std::string& basName);

    // "1" / "2" when the stored base name is the first / second internal
    // variant of the two-variant model, "0" otherwise.
    std::string HardwareVariant() const;
    // The model a tool-version key stands for, or "" when it maps to none.
    std::string MapToolVersion(const std::string& entryName, const std::string& key) const;
    static std::string DefaultVersionKey() { return "0"; }

    // The two VID/PID texts joined by "," when the name is in the display
    // list, else "".
    std::string VidPidDisplay(const std::string& name) const;
    // Matches a connected device's identifier text for the entry name;
    // `allowFallback` lets an unmatched model name 1 become model name 2.
    FeatureUsbMatch UsbMatch(const std::string& name, const std::string& identifierText, bool allowFallback) const;
    // A VID/PID typed into the system options panel; "" when no check applies.
    std::string TemporaryCheck(const std::string& name, const std::string& typedText) const;

    // The tool-versions offered for this model (records and key=name lines);
    // `text` reads a language text by key.
    void BuildToolVersionList(KeyNameList& keyNames, TObj_Ult_PrtVerOfToolMg& records,
                              const std::function<std::string(const std::string&)>& text) const;
    static std::string VersionDescription(const std::string& versionName, const TObj_Ult_PrtVerOfToolMg& records,
                                          bool* found = nullptr);
};

}  // namespace zarvo
