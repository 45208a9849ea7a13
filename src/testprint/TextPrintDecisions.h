#pragma once

// Values of the test text print jobs that the printers' documentation leaves
// open, decided here in one place.
namespace zarvo::textprint {

// EPL: each line at x = 10, one row of 54 dots below the last, starting at
// 10 (a fixed row would print every line over the first).
inline constexpr int kEplX = 10;
inline constexpr int kEplTop = 10;
inline constexpr int kEplRow = 54;

// ZPL font variants (UTF-8 866 font, 50-dot font, Dunnock "Z" font): rows at
// 15 + 54 × i like the 24-dot variant, and "^LL" 100 + 54 × number of lines
// where the label length is given.
inline constexpr int kZplTop = 15;
inline constexpr int kZplRow = 54;
inline constexpr int kZplLengthBase = 100;

// The CPCL page of T_frmPrintText: 500 dots high with 40-dot rows from 40.
// Models with feature FTNNo_PrintText_Type1 (small CPCL receipt printers)
// get a short page instead: 80 dots when a single line fits, else 160, with
// 30-dot rows.
inline constexpr int kCpclPageHeight = 500;
inline constexpr int kCpclPageRow = 40;
inline constexpr int kCpclPageTop = 40;
inline constexpr int kCpclShortHeight = 80;
inline constexpr int kCpclShortHeightLong = 160;
inline constexpr int kCpclShortRow = 30;

// Paper mode of the CPCL label window (feature FTNNo_PrintText_GetPaperMode):
// flavour 1 asks getval "media_sensor" and counts "gap" and "bline" as label
// paper; flavour 2 reads key 206 as one byte, non-zero being label paper. A
// failed query counts as continuous paper ("PRINT" alone).
inline constexpr const char* kPaperModeSetting = "media_sensor";
inline constexpr int kPaperModeKey = 206;

// The printer's text mode (dispatch) and paper type (T_frmPrintText) key.
inline constexpr int kTextModeKey = 312;
inline constexpr int kTextMode2Key = 206;

// Size fields of the label windows, in millimetres: checked against the
// range their labels show before anything is sent.
inline constexpr int kMinLabelSize = 10;
inline constexpr int kMaxLabelHeight = 210;
inline constexpr int kRangeListMaxWidth = 108;
inline constexpr int kRangeListMaxHeight = 300;  // T_frmPrintTextLabel; the CPCL window keeps 210
inline constexpr int kRangeListDefaultWidth = 15;
inline constexpr int kRangeListDefaultHeight = 10;

// Text box: fewer than this many characters.
inline constexpr int kMaxTextLength = 5000;

}  // namespace zarvo::textprint
