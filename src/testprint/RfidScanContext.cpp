/*
 * Builds the RFID and scan-test windows' view of the application and fills language texts with
 * arguments; the cancellation check asks the current job, if there is one.
 */
#include "testprint/RfidScanContext.h"

#include "context/AppContext.h"
#include "core/Job.h"

namespace zarvo {

// The three lambdas capture ctx by reference, so the AppContext must outlive the returned context
// and every copy of it.
RfidScanContext RfidScanContext::Of(AppContext& ctx) {
    return RfidScanContext{ctx.globals,
                           ctx.printerChannel,
                           ctx.keyValue,
                           ctx.clock,
                           [&ctx](const std::string& key) { return ctx.Text(key); },
                           [&ctx](const std::string& text) { ctx.MsgInfo(text); },
                           [&ctx](const std::string& text) { ctx.MsgError(text); },
                           ctx.IsDebugMode()};
}

std::string RfidScanContext::Text(const std::string& key, const std::vector<std::string>& args) const {
    std::string out = text ? text(key) : std::string();
    std::size_t from = 0;
    for (const std::string& arg : args) {
        const auto at = out.find("%s", from);
        if (at == std::string::npos) break;
        out.replace(at, 2, arg);
        // Searching on from after the inserted argument keeps a "%s" inside an argument from being
        // filled; with {"0","150"}, "%s to %s" becomes "0 to 150", and extra arguments are
        // ignored.
        from = at + arg.size();
    }
    return out;
}

bool RfidScanCancelled() {
    const Job* job = Job::current();
    return job && job->cancelRequested();
}

}  // namespace zarvo
