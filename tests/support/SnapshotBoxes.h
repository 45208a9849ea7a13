#pragma once
#include <string>
#include <vector>

#include "context/AppContext.h"
#include "core/UiPort.h"
#include "parameters/SettingsSnapshot.h"

namespace zarvo::test {

// The boxes of the settings snapshot a factory reset or a firmware update
// keeps first ("kept as …", "go on without one?"), in the context's language.
inline bool IsSnapshotBox(const AppContext& ctx, const MessageBoxRequest& box) {
    for (const char* key : {snapshotkey::kStored, snapshotkey::kReadFailed, snapshotkey::kStoreFailed}) {
        const std::string text = ctx.Text(key);
        if (box.text.starts_with(text.substr(0, text.find("{0}")))) return true;
    }
    return false;
}

// The boxes shown besides those of the snapshot.
inline std::vector<MessageBoxRequest> OtherThanSnapshotBoxes(const AppContext& ctx,
                                                             const std::vector<MessageBoxRequest>& boxes) {
    std::vector<MessageBoxRequest> out;
    for (const MessageBoxRequest& b : boxes)
        if (!IsSnapshotBox(ctx, b)) out.push_back(b);
    return out;
}

}  // namespace zarvo::test
