#pragma once
#include <QCoreApplication>
#include <QMetaObject>
#include <QObject>
#include <QThread>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "core/Job.h"

namespace zarvo {

// Whether the caller runs on the GUI thread (true without an application).
inline bool OnGuiThread() {
    auto* app = QCoreApplication::instance();
    return !app || QThread::currentThread() == app->thread();
}

namespace detail {
// One call handed from a worker to the GUI thread.
template <class R>
struct HandedCall {
    std::mutex mutex;
    std::condition_variable answered;
    std::optional<R> answer;
    bool givenUp = false;  // the worker stopped waiting: do not run the call
    bool dropped = false;  // the queued call was destroyed without running
};

// Owned by the queued functor only: when Qt destroys the functor without
// running it (the receiver went away), the waiting worker is released.
template <class R>
struct DropNotice {
    std::shared_ptr<HandedCall<R>> call;
    ~DropNotice() {
        std::lock_guard lock(call->mutex);
        if (!call->answer) {
            call->dropped = true;
            call->answered.notify_all();
        }
    }
};
}  // namespace detail

// Runs `call` on the thread of `receiver` (an object living in the GUI
// thread) and returns its result; the calling worker waits. When the worker
// runs a job that is cancelled before the GUI thread got to the call, the
// call is dropped and `ifGivenUp` returned, so a runner that is being
// destroyed (and waits for its worker) is never kept waiting. The same when
// the receiver goes away first. On the GUI thread itself, `call` runs at once.
template <class R>
R CallOnGuiThread(QObject* receiver, std::function<R()> call, R ifGivenUp) {
    if (OnGuiThread()) return call();
    auto handed = std::make_shared<detail::HandedCall<R>>();
    auto notice = std::make_shared<detail::DropNotice<R>>(handed);
    QMetaObject::invokeMethod(
        receiver,
        [notice, call = std::move(call)] {
            auto& h = *notice->call;
            {
                std::lock_guard lock(h.mutex);
                if (h.givenUp) return;
            }
            R r = call();
            std::lock_guard lock(h.mutex);
            h.answer = std::move(r);
            h.answered.notify_all();
        },
        Qt::QueuedConnection);
    notice.reset();

    // Without a job there is no cancel to watch; with one, look at its flag
    // now and then.
    const Job* job = Job::current();
    std::unique_lock lock(handed->mutex);
    while (!handed->answer && !handed->dropped) {
        if (job && job->cancelRequested()) {
            handed->givenUp = true;
            return ifGivenUp;
        }
        if (job) handed->answered.wait_for(lock, std::chrono::milliseconds(20));
        else handed->answered.wait(lock);
    }
    return handed->answer ? std::move(*handed->answer) : ifGivenUp;
}

// The same for a call without a result.
inline void CallOnGuiThread(QObject* receiver, std::function<void()> call) {
    CallOnGuiThread<bool>(
        receiver,
        [call = std::move(call)] {
            call();
            return true;
        },
        false);
}

}  // namespace zarvo
