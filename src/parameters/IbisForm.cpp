/*
 * Decides which rows the Ibis form shows by matching the entry name and the base model name
 * against built-in lists and two catalogue lists. It then turns that model into layout flags and
 * picks the name the speed list is built for.
 */
#include "parameters/IbisForm.h"

#include "catalogue/ModelLists.h"
#include "core/TextFiles.h"

namespace zarvo {

IbisModel IbisModelOf(const std::string& defName, const std::string& basName, const std::string& ibisWithBtList,
                      const std::string& reprintDisenableList) {
    IbisModel m;
    m.bluetooth = InNameList(basName, ibisWithBtList);
    // The model without a code page also has no start positions to set.
    m.codepage = m.positions = !InNameList(defName, lists::kIbisNoCodepageList);
    m.reprintWhenError = !InNameList(defName, lists::kIbisNoReprintList);
    m.printReprint = !InNameList(defName, lists::kIbisNoReprintNoticeList);
    m.reprintLocked = InNameList(basName, reprintDisenableList);
    m.speedByEntryName = InNameList(defName, lists::kIbisSpeedByEntryList);
    return m;
}

BlockFormFlags IbisFlags(const IbisModel& model) {
    // Starts from the always-present fields and adds one flag per present row; the code page and
    // position rows add no flag here.
    BlockFormFlags flags = kBlockAlways;
    if (model.bluetooth) flags |= kBlockBluetooth;
    if (model.reprintWhenError) flags |= kBlockReprintAllowed;
    if (model.printReprint) flags |= kBlockReprintNoticeAllowed;
    return flags;
}

// Returns a reference to one of the arguments, so the result is valid only while that string
// lives.
const std::string& IbisSpeedModel(const IbisModel& model, const std::string& defName, const std::string& basName) {
    return model.speedByEntryName ? defName : basName;
}

}  // namespace zarvo
