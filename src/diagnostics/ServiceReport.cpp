/*
 * Gathers a service report for the selected printer and renders it as an HTML page and a file name
 * stem. Gather reads the production date, print length, firmware version, serial number and status
 * through PrinterInformation and PrinterStatus on one open port. It closes that port before asking
 * the settings provider, which opens the port itself. Each printer item ends up read, failed or
 * not available, and RenderServiceReportHtml turns those states into table rows. It escapes all
 * text that comes from the printer or the settings and masks settings that are secret by name or
 * by numeric key.
 */
#include "diagnostics/ServiceReport.h"

#include <cstdio>
#include <exception>

#include "connection/TrafficTrace.h"
#include "core/Job.h"
#include "core/Localisation.h"
#include "core/TextFiles.h"
#include "core/TimeFormat.h"
#include "diagnostics/PrinterInformation.h"
#include "diagnostics/PrinterStatus.h"

namespace zarvo {

namespace {

// The longest a file name part may be; it is cut to this before the trailing separators are
// trimmed.
constexpr std::size_t kMaxFileNamePart = 64;

// A four-digit year, then a two-digit month and day, joined by "-"; the 16-byte buffer holds these
// 10 characters and the terminator.
std::string isoDate(const std::chrono::year_month_day& d) {
    char text[16] = {};
    std::snprintf(text, sizeof text, "%04d-%02u-%02u", static_cast<int>(d.year()), static_cast<unsigned>(d.month()),
                  static_cast<unsigned>(d.day()));
    return text;
}

// nullopt means the printer gave no usable answer, so the item becomes failed rather than empty.
ReportItem itemOf(const ShownText& shown) { return shown ? ReportItem::read(*shown) : ReportItem::failed(); }

// A date derived from the serial number is written in ISO form; the printer's own text is kept as
// it came.
ReportItem dateItem(const ProductionDate& d) {
    if (d.date) return ReportItem::read(isoDate(*d.date));
    if (d.text) return ReportItem::read(*d.text);
    return ReportItem::failed();
}

// With no provider the settings are marked not read. A std::exception becomes a failed section
// carrying its message, and any other unknown throw becomes a failed section without one.
ReportSettings askProvider(const ReportSettingsProvider& provider) {
    if (!provider) return ReportSettings::notRead();
    try {
        return provider();
    } catch (const std::exception& e) {
        return ReportSettings::failed(e.what());
    } catch (const JobCancelled&) {
        throw;
    } catch (...) {
        return ReportSettings::failed({});
    }
}

// A setting is secret by its name, or when its name parses as an integer from 0 to 65535 that is a
// secret key. For example, "70000" is checked by name only.
bool isSecretSetting(const std::string& name) {
    if (IsSecretSettingName(name)) return true;
    const std::optional<long long> key = parseInteger(name);
    return key && *key >= 0 && *key <= 0xFFFF && IsSecretSettingKey(static_cast<std::uint16_t>(*key));
}

// ---- HTML ----------------------------------------------------------------------------

// Line breaks of escaped text become <br>.
std::string withBreaks(std::string escaped) {
    // CRLF is folded first, so a Windows line break gives one <br> and not a stray CR plus a <br>.
    escaped = replaceAll(std::move(escaped), "\r\n", "\n");
    return replaceAll(std::move(escaped), "\n", "<br>");
}

class HtmlWriter {
public:
    HtmlWriter(const ReportTexts& text) : text_(text) {}

    // A missing or empty translation falls back to the key itself, which is escaped like any other
    // text.
    std::string t(const char* key) const {
        std::string s = text_ ? text_(key) : std::string();
        return EscapeHtml(s.empty() ? key : s);
    }

    // A row of the printer table: caption, and the value or why there is none.
    void itemRow(const char* captionKey, const ReportItem& item) {
        switch (item.state) {
        case ReportItem::State::Read: row(captionKey, withBreaks(EscapeHtml(item.text))); break;
        case ReportItem::State::Failed: row(captionKey, missing("FormServiceReport_CouldNotRead")); break;
        case ReportItem::State::NotAvailable: row(captionKey, missing("FormServiceReport_NotAvailable")); break;
        }
    }
    void row(const char* captionKey, const std::string& valueHtml) {
        out += "<tr><th align=\"left\" width=\"35%\">" + t(captionKey) + "</th><td>" + valueHtml + "</td></tr>\n";
    }
    // Values that are missing or failed are shown in dark red italics so they stand apart from
    // read values.
    std::string missing(const char* key) const { return "<i><font color=\"#a00000\">" + t(key) + "</font></i>"; }

    std::string out;

private:
    const ReportTexts& text_;
};

// The conditions present, one per line; a printer that reports none is ready.
std::string statusHtml(const ServiceReportData& data, const ReportTexts& text) {
    // A status read with no keys (flavour 1 with no bit set) means the printer is ready, so the
    // no-condition text is shown.
    std::vector<std::string> keys = data.statusKeys;
    if (keys.empty()) keys.emplace_back(kStatusNoConditionKey);
    std::string html;
    for (const std::string& key : keys) {
        if (!html.empty()) html += "<br>";
        const std::string shown = text ? text(key) : std::string();
        html += EscapeHtml(shown.empty() ? key : shown);
    }
    return html;
}

std::string htmlLanguage(const std::string& languageId) {
    std::string locale = LocaleNameForLanguageId(languageId);
    // An unknown language id gives "en"; otherwise underscores become hyphens, so "pt_BR" becomes
    // "pt-BR" for the lang attribute.
    if (locale.empty()) return "en";
    return replaceAll(std::move(locale), "_", "-");
}

}  // namespace

ServiceReport::ServiceReport(DiagnosticsContext ctx, ReportSettingsProvider settings)
    : ctx_(ctx), settings_(std::move(settings)) {}

ServiceReportData ServiceReport::Gather(JobContext* job) {
    // Each step checks for cancel before counting, so a cancel between two reads stops the
    // gathering at the next step.
    auto step = [job] {
        if (!job) return;
        job->checkCancel();
        job->step();
    };
    if (job) {
        job->setTotal(kSteps);
        job->checkCancel();
    }

    ServiceReportData data;
    data.model = ctx_.globals.PrtDefName;
    data.port = ctx_.channel.portSetting;
    data.created = formatLocalTime(ctx_.clock.wallNow(), "yyyy-mm-dd hh:nn");
    // Every printer item starts as failed, so the early return on an open failure leaves no item
    // unset.
    data.productionDate = data.mileage = data.firmwareVersion = data.serialNumber = data.status = ReportItem::failed();
    {
        // Keep means the session does not show the open failure in a box; the report carries its
        // text instead.
        DiagnosticsSession session(ctx_, DiagnosticsSession::OpenFailure::Keep);
        if (!session.opened()) {
            if (job) job->checkCancel();  // an open refused because of the cancel
            data.openFailure = session.openFailure();
            data.settings = ReportSettings::failed(data.openFailure);
            // Moves the progress to its end, since none of the steps will run.
            if (job) job->advance(kSteps);
            return data;
        }
        KeyValueProtocol& kv = session.kv();
        PrinterInformation info(ctx_);
        const InformationRows& rows = info.rows();
        InformationModel m = info.model();
        data.productionDate = rows.produceDate ? dateItem(info.ReadProduceDate(kv, m)) : ReportItem::notAvailable();
        step();
        // The print-head length is read by the flavour of this printer, not
        // the one the last function left behind.
        ReadDiagnosticsFlavour(ctx_, kv);
        // m was built before this read, with the flavour of the last function, so it is updated
        // before the length and the later reads.
        m.flavour = ctx_.globals.ProtocolFlavour;
        data.mileage = itemOf(info.ReadPrintLength(kv, m));
        step();
        data.firmwareVersion =
            rows.firmwareVersion ? itemOf(info.ReadFirmwareVersion(kv, m)) : ReportItem::notAvailable();
        step();
        const std::string serial = info.ReadSerialNumber(kv, m);
        data.serialNumber = serial.empty() ? ReportItem::failed() : ReportItem::read(serial);
        step();
        // AlreadyRead stops the status reader from reading the flavour a second time on this port.
        const PrinterStatusResult status = PrinterStatus(ctx_).Read(kv, PrinterStatus::Flavour::AlreadyRead);
        switch (status.shown) {
        case PrinterStatusResult::Shown::Nothing: data.status = ReportItem::notAvailable(); break;
        case PrinterStatusResult::Shown::ReadFailure: data.status = ReportItem::failed(); break;
        case PrinterStatusResult::Shown::Conditions:
            // The status text comes from statusKeys when the page is rendered, so the item text
            // stays empty.
            data.status = ReportItem::read({});
            data.statusKeys = status.keys;
            break;
        }
        step();
    }
    // The settings reader opens the port itself: ours is closed by now.
    data.settings = askProvider(settings_);
    // The last step counts the settings read, whatever state it ended in.
    step();
    return data;
}

// Escapes the five HTML-special characters, keeps tab and line breaks, and drops other control
// characters and DEL. Bytes from 0x80 upward pass unchanged, so UTF-8 text survives.
std::string EscapeHtml(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        case '\t':
        case '\n':
        case '\r': out += c; break;
        default:
            if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) out += c;
            break;
        }
    }
    return out;
}

std::string RenderServiceReportHtml(const ServiceReportData& data, const ReportTexts& text,
                                    const std::string& languageId) {
    HtmlWriter w(text);
    const std::string title = w.t("FormServiceReport_Caption");
    std::string& out = w.out;
    // The lang attribute comes from the language id, and the page declares UTF-8, which matches
    // the text EscapeHtml lets through.
    out += "<!DOCTYPE html>\n<html lang=\"" + htmlLanguage(languageId) + "\">\n<head>\n<meta charset=\"utf-8\">\n";
    out += "<title>" + title + " - " + EscapeHtml(data.model) + "</title>\n";
    out +=
        "<style>body { font-family: sans-serif; } th, td { padding: 4px 8px; vertical-align: top; } "
        "th { background-color: #eeeeee; }</style>\n</head>\n<body>\n";
    out += "<h1>" + title + "</h1>\n";
    out += "<p>" + w.t("FormServiceReport_Created") + ": " + EscapeHtml(data.created) + "</p>\n";
    // An open failure is shown above the table, and its lines are kept apart with <br>.
    if (!data.openFailure.empty())
        out += "<p><font color=\"#a00000\">" + withBreaks(EscapeHtml(data.openFailure)) + "</font></p>\n";

    out += "<h2>" + w.t("FormServiceReport_Printer") + "</h2>\n";
    out += "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" width=\"100%\">\n";
    w.row("FormServiceReport_Model", EscapeHtml(data.model));
    w.row("FormServiceReport_Port", EscapeHtml(data.port));
    w.itemRow("FormServiceReport_SerialNumber", data.serialNumber);
    w.itemRow("FormServiceReport_FirmwareVersion", data.firmwareVersion);
    w.itemRow("FormServiceReport_ProductionDate", data.productionDate);
    w.itemRow("FormServiceReport_Mileage", data.mileage);
    // A read status is rendered from its keys; the failed and not-available states use the same
    // missing texts as the other rows.
    if (data.status.state == ReportItem::State::Read) w.row("FormServiceReport_Status", statusHtml(data, text));
    else w.itemRow("FormServiceReport_Status", data.status);
    out += "</table>\n";

    out += "<h2>" + w.t("FormServiceReport_Settings") + "</h2>\n";
    const ReportSettings& s = data.settings;
    switch (s.state) {
    case ReportSettings::State::NotRead: out += "<p>" + w.missing("FormServiceReport_NotRead") + "</p>\n"; break;
    case ReportSettings::State::Failed:
        out += "<p>" + w.missing("FormServiceReport_SettingsFailed");
        if (!s.error.empty()) out += "<br>" + withBreaks(EscapeHtml(s.error));
        out += "</p>\n";
        break;
    case ReportSettings::State::Read:
        if (s.values.empty()) {
            out += "<p>" + w.t("FormServiceReport_NoSettings") + "</p>\n";
            break;
        }
        out += "<table border=\"1\" cellspacing=\"0\" cellpadding=\"4\" width=\"100%\">\n";
        out += "<tr><th align=\"left\" width=\"35%\">" + w.t("FormServiceReport_Setting") + "</th><th align=\"left\">" +
               w.t("FormServiceReport_Value") + "</th></tr>\n";
        for (const auto& [name, value] : s.values) {
            // Secret values are replaced by the mask before escaping, so the real value never
            // reaches the page.
            const std::string shown = isSecretSetting(name) ? kMaskedSettingValue : value;
            out += "<tr><td>" + EscapeHtml(name) + "</td><td>" + withBreaks(EscapeHtml(shown)) + "</td></tr>\n";
        }
        out += "</table>\n";
        break;
    }
    out += "</body>\n</html>\n";
    return out;
}

std::string ServiceReportFileStem(const ServiceReportData& data) {
    // Each character outside A-Z, a-z, 0-9, ".", "-" and "_" becomes "_", and runs of "_" collapse
    // to one; for example, "AB 12 / C" becomes "AB_12_C".
    auto part = [](std::string_view text) {
        std::string out;
        for (const char c : text) {
            const bool kept = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
                              c == '-' || c == '_';
            const char shown = kept ? c : '_';
            if (shown == '_' && !out.empty() && out.back() == '_') continue;
            out += shown;
        }
        // No hidden file, no "." or ".." and no separator runs at the ends.
        while (!out.empty() && (out.front() == '.' || out.front() == '_' || out.front() == '-')) out.erase(0, 1);
        // The cut comes after the leading trim and before the trailing one, so it cannot leave a
        // separator at the end.
        if (out.size() > kMaxFileNamePart) out.resize(kMaxFileNamePart);
        while (!out.empty() && (out.back() == '.' || out.back() == '_' || out.back() == '-')) out.pop_back();
        return out;
    };
    std::string stem;
    auto add = [&](std::string_view text) {
        const std::string p = part(text);
        if (p.empty()) return;
        if (!stem.empty()) stem += '-';
        stem += p;
    };
    add(data.model);
    if (data.serialNumber.state == ReportItem::State::Read) add(data.serialNumber.text);
    // The first 10 characters of created are its "yyyy-mm-dd" part, so the time does not enter the
    // name.
    add(std::string_view(data.created).substr(0, 10));
    // Used when the model, serial and date all reduce to nothing.
    return stem.empty() ? "service-report" : stem;
}

}  // namespace zarvo
