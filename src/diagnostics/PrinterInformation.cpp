/*
 * Decodes and reads the selected printer's production date, total print length and firmware
 * version. Route functions use the model name, base model, protocol flavour and catalogue lists to
 * pick how each value is asked for. Read opens one diagnostics session, reads the date, refreshes
 * the flavour, then reads the length and version. Each value comes through key/value requests, a
 * library call, or a raw query with a fixed wait. Pure decoders turn serial numbers, counters and
 * binary replies into dates and display text, giving nullopt when a reply does not fit.
 */
#include "diagnostics/PrinterInformation.h"

#include <ctime>

#include "catalogue/CatalogueKeys.h"
#include "catalogue/ModelLists.h"
#include "core/Job.h"
#include "core/TextFiles.h"
#include "protocol/KeyValueNames.h"

namespace zarvo {

namespace {

// Both raw queries go straight onto the channel, outside the key/value protocol, each ending with
// CR LF.
constexpr std::string_view kJourneyQuery = "ZZZGETJOURNEY\r\n";
constexpr std::string_view kVersionQuery = "ZZZGETVERSION\r\n";
constexpr std::size_t kFactoryTimeLength = 8;
constexpr std::size_t kUsualSchemeLength = 7;
constexpr std::size_t kAlternativeSchemeLength = 4;
// Fifteen decimal digits stay well below the int64 limit, so CounterFromText's accumulation cannot
// overflow.
constexpr int kMaxCounterDigits = 15;

bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string_view trimBlanks(std::string_view s) {
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

// Two digit characters as a number; -1 when either is no digit.
int twoDigits(char a, char b) { return isDigit(a) && isDigit(b) ? (a - '0') * 10 + (b - '0') : -1; }

bool validWeek(int week) { return week >= 1 && week <= 53; }

// A number as the printer may give it as text: digits with at most one "."
// between digits.
bool isDecimalNumberText(std::string_view s) {
    // Digits at both ends reject ".5", "5." and "."; "12.5" passes, while "1.2.3" fails on the
    // point count.
    if (s.empty() || !isDigit(s.front()) || !isDigit(s.back())) return false;
    int points = 0;
    for (char c : s) {
        if (c == '.') ++points;
        else if (!isDigit(c)) return false;
    }
    return points <= 1;
}

ShownText shown(std::string_view text) {
    text = trimBlanks(text);
    // Blank-only text gives nullopt, the same as no answer at all.
    if (text.empty()) return std::nullopt;
    return std::string(text);
}

// Rounds value × numerator / denominator to the nearest integer, halves away from zero.
std::int64_t scaleRounded(std::int64_t value, std::int64_t numerator, std::int64_t denominator) {
    // Example: value 5 over 10 gives product 5 and half 5, so (5+5)/10 = 1; value -5 gives -1,
    // rounding away from zero symmetrically.
    const std::int64_t product = value * numerator;
    const std::int64_t half = denominator / 2;
    return product >= 0 ? (product + half) / denominator : -((-product + half) / denominator);
}

std::string bytesText(const std::uint8_t* data, std::size_t n) {
    return std::string(reinterpret_cast<const char*>(data), n);
}

}  // namespace

// ---- decoding -------------------------------------------------------------------------

std::chrono::year_month_day MondayOfWeek(int year, int week) {
    using namespace std::chrono;
    // Counting starts at 1 January: the day 7×(week−1) after it is moved back to its Monday. For
    // 2025 week 1, 1 January is a Wednesday (encoding 3, back (3+6)%7 = 2), so the result is 30
    // December 2024.
    sys_days day = sys_days(std::chrono::year(year) / January / 1) + days(7 * (week - 1));
    // Sunday goes back 6 days, Monday 0, Tuesday 1, … Saturday 5.
    const unsigned back = (weekday(day).c_encoding() + 6) % 7;
    return year_month_day(day - days(back));
}

std::optional<std::chrono::year_month_day> DateFromSerial(std::string_view serial, bool alternativeScheme,
                                                          int currentYear) {
    serial = trimBlanks(serial);
    // Serials starting with "XXXXX" are treated as unset and give no date.
    if (serial.empty() || serial.starts_with("XXXXX")) return std::nullopt;
    if (alternativeScheme) {
        if (serial.size() < kAlternativeSchemeLength) return std::nullopt;
        const int y = twoDigits(serial[0], serial[1]);
        const int w = twoDigits(serial[2], serial[3]);
        // In the alternative scheme the first four characters are read and both pairs carry an
        // offset of 40. For example, "6545" gives year 2000+25 = 2025 and week 5, while "6512"
        // fails because week −28 is invalid.
        if (y < 0 || w < 0 || !validWeek(w - 40)) return std::nullopt;
        return MondayOfWeek(2000 + (y - 40), w - 40);
    }
    if (serial.size() < kUsualSchemeLength) return std::nullopt;
    // The usual scheme reads the last seven characters: a year digit, then two week digits. Only
    // those three are checked.
    const std::string_view last = serial.substr(serial.size() - kUsualSchemeLength);
    const int w = twoDigits(last[1], last[2]);
    if (!isDigit(last[0]) || w < 0 || !validWeek(w)) return std::nullopt;
    // The latest year ending in that digit that is not after this year: a
    // printer made in 2019 and read in 2025 is from 2019, not 2029.
    const int digit = last[0] - '0';
    // Example: current year 2025 and digit 3 give (5−3+10)%10 = 2, so 2023; digit 5 gives 2025
    // itself.
    const int year = currentYear - ((currentYear % 10 - digit + 10) % 10);
    return MondayOfWeek(year, w);
}

std::string DecimalText(std::int64_t scaled, int decimals, bool allDecimals) {
    std::int64_t unit = 1;
    for (int i = 0; i < decimals; ++i) unit *= 10;
    const bool negative = scaled < 0;
    const std::uint64_t magnitude =
        negative ? static_cast<std::uint64_t>(-(scaled + 1)) + 1 : static_cast<std::uint64_t>(scaled);
    std::string text = std::to_string(magnitude / static_cast<std::uint64_t>(unit));
    std::string fraction = std::to_string(magnitude % static_cast<std::uint64_t>(unit));
    // The remainder is padded to the full width: scaled 5 with 3 decimals gives "0" and "005", so
    // "0.005". Without allDecimals, trailing zeros go, so 1000 shows "1" with no point. Callers
    // here pass 2 or 3 decimals.
    fraction.insert(0, static_cast<std::size_t>(decimals) - fraction.size(), '0');
    if (!allDecimals)
        while (!fraction.empty() && fraction.back() == '0') fraction.pop_back();
    if (!fraction.empty()) text += "." + fraction;
    return negative ? "-" + text : text;
}

std::optional<std::int64_t> CounterFromText(std::string_view text) {
    text = trimBlanks(text);
    // Empty text, over-long text, or any non-digit (a sign, a point, an inner blank) gives
    // nullopt.
    if (text.empty() || text.size() > kMaxCounterDigits) return std::nullopt;
    std::int64_t value = 0;
    for (char c : text) {
        if (!isDigit(c)) return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

std::string LengthInInches(std::int64_t value) { return DecimalText(scaleRounded(value, 254, 100), 2) + "m"; }
std::string LengthInThousandths(std::int64_t value) { return DecimalText(value, 3) + "m"; }
std::string LengthTwoDecimals(std::int64_t value) { return DecimalText(scaleRounded(value, 1, 10), 2, true) + "m"; }

ShownText JourneyText(std::span<const std::uint8_t> reply, bool millimetres) {
    // A reply of 1-3 bytes is no count: a partly filled number would be shown.
    if (reply.size() != 4) return std::nullopt;
    // The four bytes are read big-endian: 00 00 01 F4 give 500, shown "0.5 (m)" in millimetres,
    // otherwise 1500, shown "1.5 (m)".
    const std::int64_t value = (std::int64_t{reply[0]} << 24) | (std::int64_t{reply[1]} << 16) |
                               (std::int64_t{reply[2]} << 8) | std::int64_t{reply[3]};
    return DecimalText(millimetres ? value : value * 3, 3) + " (m)";
}

ShownText VersionText(std::span<const std::uint8_t> reply) {
    if (reply.size() != 3 && reply.size() != 4) return std::nullopt;
    std::string text =
        "V " + std::to_string(reply[0]) + "." + std::to_string(reply[1]) + "." + std::to_string(reply[2]);
    // A fourth byte of zero is dropped: 1 2 3 0 shows "V 1.2.3", and 1 2 3 4 shows "V
    // 1.2.3.Beta4".
    if (reply.size() == 4 && reply[3] != 0) text += ".Beta" + std::to_string(reply[3]);
    return text;
}

// ---- routes ---------------------------------------------------------------------------

InformationLists InformationLists::Read(const DiagnosticsContext& ctx) {
    InformationLists l;
    // The lists are read again on every call, and model() calls this each time, so each read sees
    // the current settings.
    l.produceDateByGds = ctx.catalogue("GetProduceDateByGDS");
    l.keyProduceDateByGds = ctx.catalogue("KeyGetProduceDateByGDS");
    l.gds = ctx.catalogue("GDS");
    l.serialScheme = ctx.catalogue(catalogue::kSerialSchemeKey);
    l.egretMileage = ctx.catalogue("Egret_Mileage");
    l.journeyMm = ctx.catalogue("JourneyMM");
    l.versionLength4 = ctx.catalogue("VersionLength4");
    l.produceDateType1 = ctx.hasFeature("FTNNo_GetProduceDate_Type1");
    l.firmwareVerType1 = ctx.hasFeature("FTNNo_GetFirmwareVer_Type1");
    return l;
}

DateRoute DateRouteFor(const InformationModel& m) {
    const InformationLists& l = m.lists;
    // A production-date model takes the factory time, raw for models of the raw list. Otherwise
    // the type-1 feature, the comma list or the key list read the serial through key/value, and
    // every other model asks the library.
    if (InNameList(m.base, l.produceDateByGds))
        return InNameList(m.base, lists::kInfoProduceDateRawList) ? DateRoute::FactoryTimeRaw : DateRoute::FactoryTime;
    if (l.produceDateType1 || InListNameComma(m.base, l.gds) || InNameList(m.base, l.keyProduceDateByGds))
        return DateRoute::SerialByKeyValue;
    return DateRoute::SerialByLibrary;
}

LengthRoute LengthRouteFor(const InformationModel& m) {
    const InformationLists& l = m.lists;
    const bool nameListed = InNameList(m.name, l.egretMileage);
    const bool baseListed = InNameList(m.base, l.egretMileage);
    const bool portableFlavour2 = InNameList(m.name, lists::kInfoPortableFlavourList) && m.flavour == 2;
    // Models in neither Egret list fall back on the GDS list: outside it they use the raw journey
    // query; inside it, flavour 2 reads the heat counter and other flavours read the mileage. When
    // listed, a name match leads to the name lists and a base-only match to the portable flavour
    // test.
    if (!nameListed && !baseListed) {
        if (!InListNameComma(m.base, l.gds)) return LengthRoute::Journey;
        return m.flavour == 2 ? LengthRoute::CounterTwoDecimals : LengthRoute::MileageInches;
    }
    if (!nameListed) return portableFlavour2 ? LengthRoute::CounterThousandths : LengthRoute::MileageInches;
    if (InNameList(m.name, lists::kInfoMileageTextList)) return LengthRoute::CounterText;
    if (InNameList(m.name, lists::kInfoMileageText2List)) return LengthRoute::CounterTextThousandths;
    if (InNameList(m.name, lists::kInfoMileageIntegerList) || portableFlavour2) return LengthRoute::CounterThousandths;
    if (InNameList(m.base, lists::kInfoMileageThousandthsBaseList)) return LengthRoute::MileageThousandths;
    return LengthRoute::MileageInches;
}

VersionRoute VersionRouteFor(const InformationModel& m) {
    const InformationLists& l = m.lists;
    if (InNameList(m.base, lists::kInfoVersionGetValList)) return VersionRoute::PrinterVersion;
    if (l.firmwareVerType1 || InNameList(m.name, lists::kInfoVersionWaitList)) return VersionRoute::PrinterVersionWait;
    if (InListNameComma(m.base, l.gds)) return VersionRoute::Version;
    return InNameList(m.base, l.versionLength4) ? VersionRoute::RawQuery4 : VersionRoute::RawQuery3;
}

InformationRows InformationRowsFor(const std::string& name, const std::string& base, const InformationLists& lists) {
    InformationRows rows;
    // The date row needs the name outside the no-date list and the base in the by-GDS list. The
    // version row shows unless the base is listed without one, and the caption key changes only
    // for listed names.
    rows.produceDate = !InNameList(name, lists::kInfoNoProduceDateList) && InNameList(base, lists.produceDateByGds);
    rows.firmwareVersion = !InNameList(base, lists::kInfoNoFirmwareVersionList);
    if (InNameList(name, lists::kInfoMileageCaptionList)) rows.printLengthCaptionKey = "lblMilleageTotal";
    return rows;
}

// ---- reading ----------------------------------------------------------------------------

PrinterInformation::PrinterInformation(DiagnosticsContext ctx) : ctx_(ctx) {
    rows_ = InformationRowsFor(ctx_.globals.PrtDefName, ctx_.globals.PrtBasName, InformationLists::Read(ctx_));
}

InformationModel PrinterInformation::model() const {
    return {ctx_.globals.PrtDefName, ctx_.globals.PrtBasName, ctx_.globals.ProtocolFlavour,
            InformationLists::Read(ctx_)};
}

PrinterInformationResult PrinterInformation::Read(const InformationRows& rows) {
    PrinterInformationResult result;
    // The session's destructor closes the port on every return below, including the early one
    // after a failed open, which leaves all three values empty.
    DiagnosticsSession session(ctx_);
    if (!session.opened()) return result;
    result.opened = true;
    KeyValueProtocol& kv = session.kv();
    InformationModel m = model();
    if (rows.produceDate) result.produceDate = ReadProduceDate(kv, m);
    // The flavour decides the length and is left over from whatever ran last,
    // possibly on another printer: read it again.
    ReadDiagnosticsFlavour(ctx_, kv);
    // Only the length route reads the flavour; the date and version routes do not depend on it.
    m.flavour = ctx_.globals.ProtocolFlavour;
    result.printLength = ReadPrintLength(kv, m);
    if (rows.firmwareVersion) result.firmwareVersion = ReadFirmwareVersion(kv, m);
    return result;
}

std::string PrinterInformation::rawQuery(std::string_view query, int waitMs, std::size_t size) {
    PrinterChannel& channel = ctx_.channel;
    channel.ChannelDiscardReceived();  // a late answer to an earlier query
    // A failed write returns empty text, which JourneyText and VersionText reject.
    if (channel.ChannelWrite(query) != prt::kOk) return {};
    ctx_.clock.sleepMs(waitMs);
    std::uint8_t buffer[8] = {};
    std::size_t count = 0;
    // After the fixed wait there is one read of at most eight bytes; the count is clamped again in
    // case the channel reports more than asked.
    size = std::min(size, sizeof buffer);
    channel.ChannelRead(buffer, size, &count);
    return bytesText(buffer, std::min(count, size));
}

std::string PrinterInformation::serialNumber(KeyValueProtocol& kv, DateRoute route) {
    if (route == DateRoute::SerialByKeyValue) return kv.GetVal(kv::value::SerialNo);
    PrinterLibrary* library = ctx_.channel.library();
    if (!library) return {};
    // A cancel request skips the library call, giving an empty serial and so no date.
    if (const Job* job = Job::current(); job && job->cancelRequested()) return {};
    ctx_.channel.ChannelDiscardReceived();
    char buffer[kSerialBufferSize] = {};
    if (library->TSPL_GetSN(ctx_.channel.tsplHandle(), buffer, sizeof buffer) != prt::kOk) return {};
    buffer[kSerialBufferSize - 1] = '\0';  // 31 characters and the terminator at most
    return buffer;
}

std::string PrinterInformation::ReadSerialNumber(KeyValueProtocol& kv, const InformationModel& m) {
    // Only the library route is kept; every other route, the factory-time ones included, reads
    // SerialNo through key/value.
    const DateRoute route =
        DateRouteFor(m) == DateRoute::SerialByLibrary ? DateRoute::SerialByLibrary : DateRoute::SerialByKeyValue;
    return std::string(trimBlanks(serialNumber(kv, route)));
}

ProductionDate PrinterInformation::ReadProduceDate(KeyValueProtocol& kv, const InformationModel& m) {
    ProductionDate date;
    const DateRoute route = DateRouteFor(m);
    if (route == DateRoute::FactoryTimeRaw) {
        KeyValueTransport& t = kv.transport();
        const std::string command = kv.GetValCommand(kv::value::FactoryProduceTime);
        t.LangDiscardReceived();
        // The raw route writes the GetVal command itself, waits kRawDateWaitMs, and reads the bare
        // reply of up to eight bytes through ReplyText. An empty result leaves the text unset.
        if (t.LangWrite(reinterpret_cast<const std::uint8_t*>(command.data()), command.size()) != prt::kOk) return date;
        ctx_.clock.sleepMs(kRawDateWaitMs);
        std::uint8_t buffer[kFactoryTimeLength] = {};
        std::size_t count = 0;
        t.LangRead(buffer, sizeof buffer, count);
        std::string text = ReplyText(bytesText(buffer, std::min(count, sizeof buffer)));
        if (!text.empty()) date.text = std::move(text);
        return date;
    }
    if (route == DateRoute::FactoryTime) {
        std::string text = kv.GetVal(kv::value::FactoryProduceTime);
        // Any answer that is not exactly eight characters counts as no date.
        if (text.size() == kFactoryTimeLength) date.text = std::move(text);
        return date;
    }
    // The current year comes from the clock's wall time in local time, and the serial's year digit
    // is resolved against it.
    const std::time_t now = std::chrono::system_clock::to_time_t(ctx_.clock.wallNow());
    std::tm local{};
    localtime_r(&now, &local);
    date.date = DateFromSerial(serialNumber(kv, route), InNameList(m.base, m.lists.serialScheme), local.tm_year + 1900);
    return date;
}

ShownText PrinterInformation::ReadPrintLength(KeyValueProtocol& kv, const InformationModel& m) {
    auto counter = [&](std::string_view name) { return CounterFromText(kv.GetVal(name)); };
    std::optional<std::int64_t> value;
    switch (LengthRouteFor(m)) {
    case LengthRoute::Journey: {
        const std::string reply = rawQuery(kJourneyQuery, kJourneyWaitMs, 4);
        return JourneyText({reinterpret_cast<const std::uint8_t*>(reply.data()), reply.size()},
                           InNameList(m.base, m.lists.journeyMm));
    }
    case LengthRoute::CounterTwoDecimals:
        // Each counter route shows nothing when the answer is not a plain digit string of at most
        // fifteen digits.
        if ((value = counter(kv::value::GetCounterHeat))) return LengthTwoDecimals(*value);
        return std::nullopt;
    case LengthRoute::MileageInches:
        if ((value = counter(kv::value::Mileage))) return LengthInInches(*value);
        return std::nullopt;
    case LengthRoute::MileageThousandths:
        if ((value = counter(kv::value::Mileage))) return LengthInThousandths(*value);
        return std::nullopt;
    case LengthRoute::CounterThousandths: {
        const std::int64_t n = kv.DoCmdRead(kv::value::GetCounterHeat);
        // A negative DoCmdRead result counts as no answer.
        if (n < 0) return std::nullopt;
        return LengthInThousandths(n);
    }
    case LengthRoute::CounterText: {
        const std::string reply = kv.DoCmdReadText(kv::value::GetCounterHeat);
        const std::string_view text = trimBlanks(reply);
        // Text such as "12.5" is shown as given with "m" added; anything else shows nothing.
        if (!isDecimalNumberText(text)) return std::nullopt;
        return std::string(text) + "m";
    }
    case LengthRoute::CounterTextThousandths:
        if ((value = CounterFromText(kv.DoCmdReadText(kv::value::GetCounterHeat)))) return LengthInThousandths(*value);
        return std::nullopt;
    }
    return std::nullopt;
}

ShownText PrinterInformation::ReadFirmwareVersion(KeyValueProtocol& kv, const InformationModel& m) {
    switch (VersionRouteFor(m)) {
    case VersionRoute::PrinterVersion: return shown(kv.GetVal(kv::value::PrinterVersion));
    case VersionRoute::PrinterVersionWait:
        return shown(kv.GetValWait(kv::value::PrinterVersion, kPrinterVersionWaitMs));
    case VersionRoute::Version: return shown(kv.GetVal(kv::value::Version));
    case VersionRoute::RawQuery3:
    case VersionRoute::RawQuery4: {
        // The size follows the route, four bytes or three; VersionText also accepts a three-byte
        // reply to a four-byte query.
        const std::size_t size = VersionRouteFor(m) == VersionRoute::RawQuery4 ? 4 : 3;
        const std::string reply = rawQuery(kVersionQuery, kVersionWaitMs, size);
        return VersionText({reinterpret_cast<const std::uint8_t*>(reply.data()), reply.size()});
    }
    }
    return std::nullopt;
}

}  // namespace zarvo
