/*
 * Reads the selected printer's settings for the service report through
 * FunctionRunner::WithParameterForm. Each outcome of TakeSnapshot becomes either a ReportSettings
 * holding the values or a failure carrying its reason text.
 */
#include "printers/ReportSettingsReader.h"

#include "context/AppContext.h"
#include "parameters/SettingsSnapshot.h"
#include "printers/FunctionRunner.h"

namespace zarvo {

ReportSettings ReadReportSettings(AppContext& ctx, FunctionRunner& functions) {
    // The result starts as the port-open failure text, so if the callback never runs, this text is
    // what the caller gets.
    ReportSettings out = ReportSettings::failed(ctx.printerChannel.OpenFailureText(prt::kOpenFailed));
    functions.WithParameterForm([&](std::optional<ParameterForm> form) {
        // A missing form and a form that keeps no snapshot both give the same "not available"
        // text.
        if (!form || !FormKeepsSnapshots(*form)) {
            out = ReportSettings::failed(ctx.Text("FormServiceReport_NotAvailable"));
            return true;
        }
        SnapshotTaken taken = TakeSnapshot(ctx, *form);
        if (taken.status == SnapshotTaken::Status::Taken) out = ReportSettings::of(std::move(taken.snapshot.values));
        else if (taken.status == SnapshotTaken::Status::NotSupported)
            out = ReportSettings::failed(ctx.Text("FormServiceReport_NotAvailable"));
        else out = ReportSettings::failed(taken.error);
        return true;
    });
    return out;
}

}  // namespace zarvo
