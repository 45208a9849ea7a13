#pragma once
#include <chrono>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "diagnostics/DiagnosticsContext.h"

namespace zarvo {

// What the printer information window shows for one fact: the text, or
// nullopt when the printer gave no usable answer (the window shows the
// "_Err_ReadData" text in its place).
using ShownText = std::optional<std::string>;

// ---- decoding the printer's answers (no printer involved) ---------------------

// 1 January of `year` plus 7 × (week - 1) days, moved back to the Monday of
// its week.
std::chrono::year_month_day MondayOfWeek(int year, int week);

// The production date a serial number encodes; nullopt when it encodes none
// (empty, "XXXXX" at the start, too short, non-digits, week outside 1-53).
//  - usual scheme: of the last 7 characters, the first is the last digit of
//    the year and the next two the week; the year is the latest year ending
//    in that digit that is not after `currentYear`;
//  - alternative scheme: year = 2000 + (characters 1-2 - 40), week =
//    characters 3-4 - 40.
std::optional<std::chrono::year_month_day> DateFromSerial(std::string_view serial, bool alternativeScheme,
                                                          int currentYear);

// A decimal number `scaled` / 10^decimals, "." as the decimal point; the
// shortest text (trailing zeros dropped) unless allDecimals.
std::string DecimalText(std::int64_t scaled, int decimals, bool allDecimals = false);

// A counter the printer gave as text: digits, blanks around them allowed;
// nullopt for anything else (or more than 15 digits).
std::optional<std::int64_t> CounterFromText(std::string_view text);

// The printed length in its units, each followed by "m":
std::string LengthInInches(std::int64_t value);       // value × 2.54 / 100, 2 decimals: 1234 → "31.34m"
std::string LengthInThousandths(std::int64_t value);  // value / 1000, 3 decimals: 123456 → "123.456m"
std::string LengthTwoDecimals(std::int64_t value);    // value / 1000 with two decimals: 123456 → "123.46m"

// The answer to the journey query: exactly 4 bytes, a big-endian count; shown
// as count / 1000 (millimetre models) or count × 3 / 1000, followed by " (m)".
ShownText JourneyText(std::span<const std::uint8_t> reply, bool millimetres);

// The answer to the version query: 3 bytes "V a.b.c"; 4 bytes the same, and
// when the fourth is not 0 ".Beta" and its value. Any other length: nullopt.
ShownText VersionText(std::span<const std::uint8_t> reply);

// ---- which command yields each fact -----------------------------------------------

// The catalogue lists and features the information window decides by, read
// once for the selected printer.
struct InformationLists {
    std::string produceDateByGds;     // "GetProduceDateByGDS"
    std::string keyProduceDateByGds;  // "KeyGetProduceDateByGDS"
    std::string gds;                  // "GDS" (tested with the base and ",")
    std::string serialScheme;         // alternative serial scheme
    std::string egretMileage;         // "Egret_Mileage"
    std::string journeyMm;            // "JourneyMM"
    std::string versionLength4;       // "VersionLength4" with its fixed list
    bool produceDateType1 = false;    // feature "FTNNo_GetProduceDate_Type1" of the base
    bool firmwareVerType1 = false;    // feature "FTNNo_GetFirmwareVer_Type1" of the base

    static InformationLists Read(const DiagnosticsContext& ctx);
};

// The selected printer as the routes see it.
struct InformationModel {
    std::string name;  // PrtDefName
    std::string base;  // PrtBasName
    int flavour = 1;   // ProtocolFlavour when the length is read
    InformationLists lists;
};

enum class DateRoute {
    FactoryTimeRaw,    // getval text written raw, 8 bytes read: the non-zero bytes
    FactoryTime,       // GetVal factory_produce_time, exactly 8 characters
    SerialByKeyValue,  // GetVal serial_no, date derived
    SerialByLibrary,   // the library's serial number query (32 bytes), date derived
};
enum class LengthRoute {
    Journey,                 // "ZZZGETJOURNEY", 4 bytes big-endian
    CounterTwoDecimals,      // GetVal get_counter heat, / 1000 with two decimals
    MileageInches,           // GetVal mileage, in inches
    MileageThousandths,      // GetVal mileage, in thousandths
    CounterThousandths,      // DoCmdRead get_counter heat as a number, in thousandths
    CounterText,             // DoCmdRead get_counter heat as text, the text and "m"
    CounterTextThousandths,  // DoCmdRead get_counter heat as text, in thousandths
};
enum class VersionRoute {
    PrinterVersion,      // GetVal printer_version
    PrinterVersionWait,  // GetValWait printer_version, 200 ms
    Version,             // GetVal version
    RawQuery3,           // "ZZZGETVERSION", 3 bytes
    RawQuery4,           // "ZZZGETVERSION", 4 bytes
};

DateRoute DateRouteFor(const InformationModel& m);
LengthRoute LengthRouteFor(const InformationModel& m);
VersionRoute VersionRouteFor(const InformationModel& m);

// The rows decided when the window is created: the production date only for
// printers whose base reads it from the printer's factory record (a date
// taken from a serial number that does not follow the scheme would be wrong
// on screen), the firmware version unless the base cannot tell it; the
// caption key of the length row.
struct InformationRows {
    bool produceDate = false;
    bool firmwareVersion = true;
    std::string printLengthCaptionKey = "FormPrinterInformation_lblPrintLength";
};
InformationRows InformationRowsFor(const std::string& name, const std::string& base, const InformationLists& lists);

// ---- reading ------------------------------------------------------------------------

// The production date: a date derived from a serial number (the window
// formats it), or the printer's own text, or neither (read failure).
struct ProductionDate {
    std::optional<std::chrono::year_month_day> date;
    std::optional<std::string> text;
    bool failed() const { return !date && !text; }
};

struct PrinterInformationResult {
    bool opened = false;                        // false: the open failed (its box was shown)
    std::optional<ProductionDate> produceDate;  // nullopt: row not shown, nothing read
    ShownText printLength;                      // nullopt: read failure
    std::optional<ShownText> firmwareVersion;   // nullopt: row not shown
};

// The printer information of the selected printer. Read() opens the port,
// reads what the rows show and closes the port on every path; only the
// open failure is shown in a box.
class PrinterInformation {
public:
    explicit PrinterInformation(DiagnosticsContext ctx);

    const InformationRows& rows() const { return rows_; }
    // Reads with these rows (the window's; tests may pass others).
    PrinterInformationResult Read() { return Read(rows_); }
    PrinterInformationResult Read(const InformationRows& rows);

    // The single steps on an open port (Read uses them).
    ProductionDate ReadProduceDate(KeyValueProtocol& kv, const InformationModel& m);
    ShownText ReadPrintLength(KeyValueProtocol& kv, const InformationModel& m);
    ShownText ReadFirmwareVersion(KeyValueProtocol& kv, const InformationModel& m);
    // The serial number the production date is derived from: the library's
    // serial number query for models read that way, the key/value
    // "serial_no" for the others. Empty when nothing usable came.
    std::string ReadSerialNumber(KeyValueProtocol& kv, const InformationModel& m);
    // The selected printer as the routes see it, with the flavour of now.
    InformationModel model() const;

    static constexpr int kJourneyWaitMs = 600;
    static constexpr int kVersionWaitMs = 100;
    static constexpr int kRawDateWaitMs = 50;
    static constexpr int kPrinterVersionWaitMs = 200;
    static constexpr std::size_t kSerialBufferSize = 32;

private:
    // Writes a raw query on the TSPL channel (dropping a late answer first),
    // waits, and reads at most `size` bytes; empty when the write failed or
    // nothing came.
    std::string rawQuery(std::string_view query, int waitMs, std::size_t size);
    std::string serialNumber(KeyValueProtocol& kv, DateRoute route);

    DiagnosticsContext ctx_;
    InformationRows rows_;
};

}  // namespace zarvo
