/*
 * Defines the concrete feature classes of each model. Each class fills the version models and the
 * USB identity through the virtual slots, mostly via the shared three- or two-variant helpers.
 * CreateFeatureObject picks a class by entry name, and ChooseFeatureObject sets the object up and
 * then applies the tool-version flags from TASetFtnA.
 */
#include "catalogue/TFtnAFamily.h"

#include "catalogue/ModelLists.h"
#include "catalogue/ModelNames.h"
#include "catalogue/TASetFtnA.h"
#include "catalogue/UsbIdentifiers.h"

namespace zarvo {

using namespace zarvo::models;
namespace ids = zarvo::usbids;

// Model name 2 is variant A, so the UsbMatch fallback lands on variant A. When match1ForNoList is
// true, match1List stays empty instead of the entry's own list, and match1ForAll is not set here.
// When match2ForAll is true, group 2 applies to every name, and matcher3, the C variant, is only
// reached through group 2.
void TFtnA_ThreeVariants::setThreeVariants(const Variants& v, bool match1ForNoList, bool match2ForAll_) {
    vidPidA = v.idA;
    vidPidB = v.idB;
    vidPidC = v.idC;
    variantNameA = v.nameA;
    variantNameB = v.nameB;
    variantNameC = v.nameC;
    modelName1 = v.entry;
    modelName2 = v.nameA;
    // A one-name list holding just the entry, used when a group is limited to its own model.
    const std::string own = lists::JoinModelList({v.entry});
    match1List = match1ForNoList ? std::string() : own;
    matcher1 = ContainsVidPid(v.idA);
    match1Result = v.nameA;
    match1VidPid = v.idA;
    match2ForAll = match2ForAll_;
    match2List = match2ForAll_ ? std::string() : own;
    matcher2 = ContainsVidPid(v.idB);
    match2Result = v.nameB;
    match2VidPid = v.idB;
    matcher3 = ContainsVidPid(v.idC);
}

// No C variant here: matcher3 is not set, so group 2 only tries matcher2. Both groups are limited
// to the entry's own list, and variantNameC and vidPidC keep their reset values.
void TFtnA_ThreeVariants::setTwoVariants(const char* entry, const char* nameA, const char* nameB, const char* idA,
                                         const char* idB) {
    vidPidA = idA;
    vidPidB = idB;
    variantNameA = nameA;
    variantNameB = nameB;
    modelName1 = entry;
    modelName2 = nameA;
    const std::string own = lists::JoinModelList({entry});
    match1List = own;
    matcher1 = ContainsVidPid(idA);
    match1Result = nameA;
    match1VidPid = idA;
    match2List = own;
    matcher2 = ContainsVidPid(idB);
    match2Result = nameB;
    match2VidPid = idB;
}

void TFtnA_ThePetrel::SetVersionModels() {
    version1Model = kZL610A;
    version2Model = kZL610B;
}
void TFtnA_ThePetrel::SetIdentity() {
    // The only three-variant model whose groups are not limited to the entry's own list.
    setThreeVariants({kZL610, kZL610A, kZL610B, kZL610C, ids::kZL610A, ids::kZL610B, ids::kZL610C},
                     /*match1ForNoList=*/true, /*match2ForAll=*/true);
}
void TFtnA_TheFulmar::SetVersionModels() {
    version1Model = kZL612A;
    version2Model = kZL612B;
}
void TFtnA_TheFulmar::SetIdentity() {
    // The defaults apply: both groups are limited to the entry name.
    setThreeVariants({kZL612, kZL612A, kZL612B, kZL612C, ids::kZL612A, ids::kZL612B, ids::kZL612C});
}
void TFtnA_TheRobin::SetVersionModels() {
    version1Model = kZL614A;
    version2Model = kZL614B;
}
void TFtnA_TheRobin::SetIdentity() {
    setThreeVariants({kZL614, kZL614A, kZL614B, kZL614C, ids::kZL614A, ids::kZL614B, ids::kZL614C});
}
void TFtnA_TheRedpoll::SetVersionModels() {
    version1Model = kZM410A;
    version2Model = kZM410B;
}
void TFtnA_TheRedpoll::SetIdentity() {
    setThreeVariants({kZM410, kZM410A, kZM410B, kZM410C, ids::kZM410A, ids::kZM410B, ids::kZM410C});
}
void TFtnA_TheGoldcrest::SetVersionModels() {
    version1Model = kZM412A;
    version2Model = kZM412B;
}
void TFtnA_TheGoldcrest::SetIdentity() {
    setThreeVariants({kZM412, kZM412A, kZM412B, kZM412C, ids::kZM412A, ids::kZM412B, ids::kZM412C});
}
void TFtnA_TheChiffchaff::SetVersionModels() {
    version1Model = kZM414A;
    version2Model = kZM414B;
}
void TFtnA_TheChiffchaff::SetIdentity() {
    setThreeVariants({kZM414, kZM414A, kZM414B, kZM414C, ids::kZM414A, ids::kZM414B, ids::kZM414C});
}
void TFtnA_TheHoopoe::SetVersionModels() {
    version1Model = kZM416A;
    version2Model = kZM416B;
}
void TFtnA_TheHoopoe::SetIdentity() {
    setThreeVariants({kZM416, kZM416A, kZM416B, kZM416C, ids::kZM416A, ids::kZM416B, ids::kZM416C});
}
void TFtnA_TheWagtail::SetVersionModels() {
    version1Model = kZL616A;
    version2Model = kZL616B;
}
// Two variants with both groups limited to the entry.
void TFtnA_TheWagtail::SetIdentity() { setTwoVariants(kZL616, kZL616A, kZL616B, ids::kZL616A, ids::kZL616B); }
void TFtnA_TheFirecrest::SetVersionModels() {
    version1Model = kZM418A;
    version2Model = kZM418B;
}
void TFtnA_TheFirecrest::SetIdentity() { setTwoVariants(kZM418, kZM418A, kZM418B, ids::kZM418A, ids::kZM418B); }

void TFtnA_TheLapwing::SetVersionModels() {
    version1Model = kZM300A;
    version2Model = kZM300B;
}
void TFtnA_TheLapwing::SetIdentity() {
    // No matchers are set, so UsbMatch can only succeed through the fallback: kZM300 gives
    // kZM300A.
    modelName1 = kZM300;
    modelName2 = kZM300A;
}
void TFtnA_TheLapwing::PrinterSelected(const std::string& entryName) {
    (void)entryName;
    // Example: base name kZM300B gives "2", which sets commandTestSwitch to 2 (hide) and
    // frontLearnSwitch to 0. kZM300A gives "1", which sets frontLearnSwitch to 1 and
    // commandTestSwitch to 0. Any other name sets both to 0.
    const std::string v = HardwareVariant();
    commandTestSwitch = v == "2" ? 2 : 0;
    frontLearnSwitch = v == "1" ? 1 : 0;
}

void TFtnA_TheKingfisher::SetVersionModels() {
    // Tool-version 1 of this model behaves like ZL-420T, version 2 like ZL-425K.
    version1Model = kZL420T;
    version2Model = kZL425K;
}

// The VID/PID fields are set here and not in SetIdentity; both slots run after Reset, so either
// place keeps them.
void TFtnA_Bullfinch::SetVersionModels() {
    version1Model = kZL520A;
    version2Model = kZL520B;
    vidPidA = ids::kZL520A;
    vidPidB = ids::kZL520B;
}
// Both groups are limited to kZL520, with no matcher3 and neither group applying to all names.
void TFtnA_Bullfinch::SetIdentity() {
    variantNameA = kZL520A;
    variantNameB = kZL520B;
    modelName1 = kZL520;
    modelName2 = kZL520A;
    match1List = lists::JoinModelList({kZL520});
    matcher1 = ContainsVidPid(ids::kZL520A);
    match1Result = kZL520A;
    match1VidPid = ids::kZL520A;
    match2List = lists::JoinModelList({kZL520});
    matcher2 = ContainsVidPid(ids::kZL520B);
    match2Result = kZL520B;
    match2VidPid = ids::kZL520B;
}
void TFtnA_Bullfinch::SetVidPidDisplay() {
    vidPidDisplayList = lists::JoinModelList({kZL520});
    vidPidDisplayText1 = ids::kZL520A;
    vidPidDisplayText2 = ids::kZL520B;
}
// Example: typed text containing the A identifier returns kZL520A; text containing only the B
// identifier returns kZL520B.
void TFtnA_Bullfinch::SetTemporaryChecks() {
    tempCheck1List = lists::JoinModelList({kZL520});
    tempCheck1 = ContainsVidPid(ids::kZL520A);
    tempCheck1Result = kZL520A;
    tempCheck2List = lists::JoinModelList({kZL520});
    tempCheck2 = ContainsVidPid(ids::kZL520B);
    tempCheck2Result = kZL520B;
}

// The first equal name wins. kZL618 gets the Kingfisher class, whose version models are other
// models. Any other name gets the plain base class, whose slots set nothing.
std::unique_ptr<TFtnABase> CreateFeatureObject(const std::string& n) {
    if (n == kZL520) return std::make_unique<TFtnA_Bullfinch>();
    if (n == kZM416) return std::make_unique<TFtnA_TheHoopoe>();
    if (n == kZL618) return std::make_unique<TFtnA_TheKingfisher>();
    if (n == kZM412) return std::make_unique<TFtnA_TheGoldcrest>();
    if (n == kZM414) return std::make_unique<TFtnA_TheChiffchaff>();
    if (n == kZM300) return std::make_unique<TFtnA_TheLapwing>();
    if (n == kZL616) return std::make_unique<TFtnA_TheWagtail>();
    if (n == kZM410) return std::make_unique<TFtnA_TheRedpoll>();
    if (n == kZM418) return std::make_unique<TFtnA_TheFirecrest>();
    if (n == kZL614) return std::make_unique<TFtnA_TheRobin>();
    if (n == kZL612) return std::make_unique<TFtnA_TheFulmar>();
    if (n == kZL610) return std::make_unique<TFtnA_ThePetrel>();
    return std::make_unique<TFtnABase>();
}

std::unique_ptr<TFtnABase> ChooseFeatureObject(const std::string& entryName, const TASetFtnA& setter,
                                               bool realTestMode) {
    auto object = CreateFeatureObject(entryName);
    // SetFlags must follow SetUp, because Reset inside SetUp clears every version flag.
    object->SetUp();
    setter.SetFlags(*object, entryName, realTestMode);
    return object;
}

}  // namespace zarvo
