#pragma once
#include <string>

#include "parameters/BlockCodec.h"

namespace zarvo {

// What the Ibis form shows for a model. The row switches test the entry's
// own name (PrtDefName); Bluetooth and the reprint lock test the base model
// against the catalogue lists "IbisWithBT" and "ReprintDisenable".
struct IbisModel {
    bool bluetooth = false;        // the Bluetooth row, read and written
    bool codepage = true;          // the code page row
    bool positions = true;         // vertical and horizontal start, stop position, anti-adhesive
    bool reprintWhenError = true;  // the reprint-after-error row
    bool printReprint = true;      // the reprint-notice row
    bool reprintLocked = false;    // both reprint rows shown but never changed
    // The speed list is built for the entry's name instead of the base model.
    bool speedByEntryName = false;
};

IbisModel IbisModelOf(const std::string& defName, const std::string& basName, const std::string& ibisWithBtList,
                      const std::string& reprintDisenableList);
// The fields of the layout that are present for the model.
BlockFormFlags IbisFlags(const IbisModel& model);
// The name the print speed list is built for.
const std::string& IbisSpeedModel(const IbisModel& model, const std::string& defName, const std::string& basName);

// The form's size once its rows are placed: the panel as tall as the rows'
// bottom, the page control 25 pixels (its tab strip) taller than the panel's
// top and height, the client area as tall as the page control's bottom and
// as wide as the panel with its left margin on both sides.
struct IbisFormSize {
    int panelHeight = 0;
    int pageHeight = 0;
    int clientHeight = 0;
    int clientWidth = 0;
};
inline constexpr int kIbisTabStripHeight = 25;
constexpr IbisFormSize IbisSizing(int rowsBottom, int panelLeft, int panelTop, int panelWidth, int pageTop) {
    IbisFormSize s;
    s.panelHeight = rowsBottom;
    s.pageHeight = kIbisTabStripHeight + panelTop + s.panelHeight;
    s.clientHeight = pageTop + s.pageHeight;
    s.clientWidth = 2 * panelLeft + panelWidth;
    return s;
}

}  // namespace zarvo
