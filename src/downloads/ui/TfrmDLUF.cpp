/*
 * Builds the shared font dialog in its user-font form, with the encoding row shown.
 */
#include "downloads/ui/TfrmDLUF.h"

namespace zarvo {

TfrmDLUF::TfrmDLUF(AppContext& ctx, QWidget* parent)
    : FontLibraryDialog(ctx, FontLibraryWindow::UserFont, "TfrmDLUF", parent) {}

}  // namespace zarvo
