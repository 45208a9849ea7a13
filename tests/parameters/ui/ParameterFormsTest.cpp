#include <gtest/gtest.h>

#include <QDialog>
#include <QTimer>

#include "parameters/ui/ParameterForms.h"
#include "support/AppFixture.h"

using namespace zarvo;
using zarvo::test::AppFixture;

namespace {

// A stand-in form: records that it ran modally and that it was freed.
struct Events {
    bool modal = false;
    int freed = 0;
};
Events* events = nullptr;

class StandInForm : public QDialog {
public:
    StandInForm(AppContext&, QWidget* parent) : QDialog(parent) {
        // A zero-delay timer runs the check inside the dialog's own event loop, once the dialog is
        // shown.
        QTimer::singleShot(0, this, [this] {
            events->modal = isModal() && isVisible();
            accept();
        });
    }
    ~StandInForm() override { ++events->freed; }
};

}  // namespace

TEST(ParameterForms, ARegisteredFormIsShownModallyAndFreed) {
    AppFixture f;
    AppContext& ctx = f.make();
    Events seen;
    events = &seen;
    QWidget parent;
    ParameterFormRegistry forms;
    forms.add(ParameterForm::Godwit, ModalParameterForm<StandInForm>(ctx, &parent));
    EXPECT_TRUE(forms.show({ParameterFormKind::Godwit, ParameterForm::Godwit, ""}));
    EXPECT_TRUE(seen.modal);
    EXPECT_EQ(seen.freed, 1) << "freed when it closed";
    EXPECT_FALSE(forms.show({ParameterFormKind::Egret, ParameterForm::Egret, ""})) << "not registered";
    events = nullptr;
}
