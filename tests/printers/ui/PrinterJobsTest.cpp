#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "context/ProgramEntry.h"
#include "printers/ui/T_frmMain_Label.h"
#include "support/AppFixture.h"
#include "support/ui/WidgetTests.h"

using namespace zarvo;
using zarvo::test::AppFixture;
using zarvo::test::spinUntil;

namespace {

// A window on one network printer that takes every byte and never answers;
// the context sleeps for real, so the printer's waits take real time.
struct SilentPrinterWindow {
    SilentPrinterWindow() {
        f.contextClock = &realClock;
        f.env.write("files/PrinterList.txt", "Zarvo ZL-420T|NET|NET,127.0.0.1:9100|silent|\r\n");
        AppContext& ctx = f.make({"p"});
        printer = f.printers->attach("NET,127.0.0.1:9100", sim::PrinterProfile::TsplFlavour1(), &realClock);
        {
            auto lock = printer->lock();
            printer->faults().silent = true;
        }
        StartGlobals(ctx);
        window = std::make_unique<T_frmMain_Label>(ctx);
        window->show();
    }
    AppFixture f;
    SystemClock realClock;
    std::shared_ptr<sim::SimulatedPrinter> printer;
    std::unique_ptr<T_frmMain_Label> window;
};

TEST(PrinterJobs, WindowKeepsRunningWhileASilentPrinterHoldsACommandButton) {
    SilentPrinterWindow w;
    T_frmMain_Label& window = *w.window;
    auto* button = window.findChild<QPushButton*>("btnPrintConfigInfo");
    auto* list = window.findChild<QTreeWidget*>("lvPrinterList");
    ASSERT_NE(button, nullptr);

    int ticks = 0;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start();
    int ticksWhenEnded = -1;
    QObject::connect(&window.printerJobs(), &PrinterJobs::busyChanged, [&](bool busy) {
        if (!busy) ticksWhenEnded = ticks;
    });

    button->click();
    ASSERT_TRUE(window.printerJobs().busy());
    EXPECT_FALSE(button->isEnabled()) << "a second press must not start the sequence again";
    EXPECT_FALSE(list->isEnabled()) << "the selection must not change under a running job";
    EXPECT_FALSE(window.runPrinterJob("second", [] {})) << "one printer action at a time";

    ASSERT_TRUE(spinUntil([&] { return ticksWhenEnded >= 0; }));
    EXPECT_GT(ticksWhenEnded, 0) << "the window's timer fired while the printer was silent";
    EXPECT_TRUE(button->isEnabled());
    EXPECT_TRUE(list->isEnabled());
    EXPECT_FALSE(w.printer->received().empty()) << "the sequence still sent its bytes";
    EXPECT_TRUE(window.runPrinterJob("next", [] {}));
    ASSERT_TRUE(spinUntil([&] { return !window.printerJobs().busy(); }));
}

// Closing the window while a job waits on a silent printer cancels it: the
// window goes without waiting for the rest of the sequence's waits.
TEST(PrinterJobs, ClosingTheWindowCancelsTheRunningJob) {
    SilentPrinterWindow w;
    std::atomic<int> exchanges{0};
    std::atomic<bool> started{false};
    ASSERT_TRUE(w.window->runPrinterJob("long", [&] {
        started = true;
        // A sequence of many exchanges with waits between them.
        for (int i = 0; i < 1000; ++i) {
            w.f.ctx->printerChannel.ChannelWrite("x");
            if (w.f.ctx->printerChannel.ChannelWrite("y") == prt::kCancelled) return;
            ++exchanges;
            w.realClock.sleepMs(5);
        }
    }));
    ASSERT_TRUE(spinUntil([&] { return started.load(); }));
    w.window.reset();  // joins the worker
    EXPECT_LT(exchanges.load(), 1000) << "the job stopped at its next exchange";
}

}  // namespace
