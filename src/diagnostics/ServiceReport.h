#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "diagnostics/DiagnosticsContext.h"

namespace zarvo {

class AppContext;
class JobContext;

// The printer's settings as the report lists them: name/value pairs in the
// order the printer gave them, or why they could not be read.
struct ReportSettings {
    enum class State {
        NotRead,  // nobody read them (no reader wired, or the report was not asked to)
        Read,     // `values` holds them (possibly none)
        Failed,   // `error` says why they could not be read
    };
    State state = State::NotRead;
    std::vector<std::pair<std::string, std::string>> values;
    std::string error;

    static ReportSettings notRead() { return {}; }
    static ReportSettings of(std::vector<std::pair<std::string, std::string>> values) {
        return {State::Read, std::move(values), {}};
    }
    static ReportSettings failed(std::string message) { return {State::Failed, {}, std::move(message)}; }
};

// Reads the selected printer's settings for the report. Called on the
// report's job thread after the report's own reads, with the port closed: it
// opens and closes the port itself and must not show a box (a failure goes
// into the returned value). Not called when the port did not open. An
// exception it throws is reported as a failure.
using ReportSettingsProvider = std::function<ReportSettings()>;

// One fact of the report.
struct ReportItem {
    enum class State {
        Read,          // `text` holds it
        Failed,        // the printer gave no usable answer: "could not be read"
        NotAvailable,  // this model does not tell it
    };
    State state = State::Failed;
    std::string text;

    static ReportItem read(std::string text) { return {State::Read, std::move(text)}; }
    static ReportItem failed() { return {}; }
    static ReportItem notAvailable() { return {State::NotAvailable, {}}; }
    bool operator==(const ReportItem&) const = default;
};

// Everything a service report shows, as gathered from the printer. Texts
// that came from the printer or the user's list are kept as they came;
// rendering escapes them.
struct ServiceReportData {
    std::string model;    // the selected model name
    std::string port;     // its port setting, e.g. "NET,127.0.0.1:9100"
    std::string created;  // local time of the report, "YYYY-MM-DD HH:MM"
    // Non-empty when the port did not open: why (every printer item then failed).
    std::string openFailure;
    ReportItem serialNumber;
    ReportItem firmwareVersion;
    ReportItem productionDate;  // "YYYY-MM-DD", or the printer's own text
    ReportItem mileage;         // the print head's printed length, with its unit
    ReportItem status;          // Read: the conditions present are in statusKeys (none: ready)
    std::vector<std::string> statusKeys;
    ReportSettings settings;
};

// Gathers the report of the selected printer as one reading: one port
// session for the production date, print-head length, firmware version,
// serial number and status (the same reads, routes and waits as the printer
// information and status windows, so a silent printer costs no more than
// those two), then the settings through the provider. Nothing is shown in a
// box: a failed open or a failed read becomes a failed item.
class ServiceReport {
public:
    explicit ServiceReport(DiagnosticsContext ctx, ReportSettingsProvider settings = {});

    // Reads the report. With a job, progress goes by steps (kSteps in all)
    // and a cancel request stops it between reads (JobCancelled is thrown;
    // the port is closed).
    ServiceReportData Gather(JobContext* job = nullptr);

    static constexpr int kSteps = 6;

private:
    DiagnosticsContext ctx_;
    ReportSettingsProvider settings_;
};

// Looks up a text of the program's language by its key.
using ReportTexts = std::function<std::string(const std::string& key)>;

// The report as a whole HTML document in the language `languageId`
// (captions through `text`). Every text that came from the printer, the
// printer list or the settings reader is escaped; values of secret settings
// (passwords) are masked.
std::string RenderServiceReportHtml(const ServiceReportData& data, const ReportTexts& text,
                                    const std::string& languageId);

// The value shown in place of a secret setting's value.
inline constexpr const char* kMaskedSettingValue = "********";

// Text escaped for HTML element content and attribute values: & < > " '
// become entities; control characters other than tab and line breaks are
// dropped.
std::string EscapeHtml(std::string_view text);

// A file name without extension for the saved report: model, serial number
// (when read) and the report's date joined by "-", each part reduced to
// letters, digits, ".", "_" and "-" (anything else becomes "_"), so that no
// printer answer can lead the file into another folder or hide its type;
// "service-report" when nothing usable is left.
std::string ServiceReportFileStem(const ServiceReportData& data);

}  // namespace zarvo
