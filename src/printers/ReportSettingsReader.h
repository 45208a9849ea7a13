#pragma once
#include "diagnostics/ServiceReport.h"

namespace zarvo {

class AppContext;
class FunctionRunner;

// The selected printer's settings for the service report, read as its
// parameter form reads them (the same reading a settings snapshot takes): the
// port opened, the language read, the form chosen, the settings read. A model
// whose form keeps no snapshot, or a read that fails, is a failure with its
// reason.
ReportSettings ReadReportSettings(AppContext& ctx, FunctionRunner& functions);

}  // namespace zarvo
