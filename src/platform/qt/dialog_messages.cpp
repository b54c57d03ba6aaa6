// The running dialog's messages: one queue on Qt's event loop, delivered one
// per turn (nested loops included), fed by posted messages, the window's
// events and the timers.
#include "platform/qt/qt_backend.h"

#include "platform/qt/running_dialog.h"
#include "platform/time_scale.h"

#include <QTimer>

#include <algorithm>

namespace {

// The shortest timer period the platform runs; shorter ones are raised to it.
constexpr UINT MinimumTimerPeriod = 10;

} // namespace

UINT_PTR QtBackend::SetTimer(HWND window, UINT_PTR id, UINT elapse) {
    if (!IsDialog(window)) {
        return 0;
    }
    std::unique_ptr<QTimer>& timer = timers_[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        // A coarse timer drifts by up to 5 % a tick; the cycle's speed
        // arithmetic takes every period as exactly its length.
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer.get(), &QTimer::timeout, &deliveryContext_,
                         [this, id] { OnTimerTick(id); });
    }
    // Faster than real time only when the demo or a test has set a scale.
    const double scaled = static_cast<double>(elapse) / PlatformTimeScale();
    const double period = std::clamp(scaled, static_cast<double>(MinimumTimerPeriod), 2147483647.0);
    timer->start(static_cast<int>(period));
    return id;
}

BOOL QtBackend::KillTimer(HWND window, UINT_PTR id) {
    if (!IsDialog(window)) {
        return FALSE;
    }
    return timers_.erase(id) != 0 ? TRUE : FALSE;
}

BOOL QtBackend::PostMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!IsDialog(window)) {
        return FALSE;
    }
    Queue(message, wParam, lParam);
    return TRUE;
}

void QtBackend::Queue(UINT message, WPARAM wParam, LPARAM lParam) {
    queue_.push_back(Message{message, wParam, lParam});
    ScheduleDelivery();
}

bool QtBackend::IsQueued(UINT message, WPARAM wParam) const {
    return std::any_of(queue_.begin(), queue_.end(), [&](const Message& queued) {
        return queued.message == message && queued.wParam == wParam;
    });
}

void QtBackend::ScheduleDelivery() {
    if (deliveryScheduled_ || queue_.empty()) {
        return;
    }
    deliveryScheduled_ = true;
    QMetaObject::invokeMethod(
        &deliveryContext_,
        [this] {
            deliveryScheduled_ = false;
            DeliverNext();
        },
        Qt::QueuedConnection);
}

void QtBackend::DeliverNext() {
    if (queue_.empty()) {
        return;
    }
    const Message next = queue_.front();
    queue_.pop_front();
    // The rest is delivered on later turns, also while this message's
    // handler runs a nested loop (a message box, the file dialog).
    ScheduleDelivery();
    Dispatch(next.message, next.wParam, next.lParam);
}

void QtBackend::Dispatch(UINT message, WPARAM wParam, LPARAM lParam) {
    if (!running_ || dialogProc_ == nullptr) {
        return;
    }
    dialogProc_(DialogHandle(), message, wParam, lParam);
    if (window_ != nullptr) {
        window_->RefreshClientArea();
    }
}

void QtBackend::OnTimerTick(UINT_PTR id) {
    // At most one timer message per timer waits; a slow cycle gets no backlog.
    if (!running_ || IsQueued(WM_TIMER, id)) {
        return;
    }
    // With nothing waiting before it, the tick is delivered in this turn of
    // the loop: the same order, without a turn of its own.
    if (queue_.empty()) {
        Dispatch(WM_TIMER, id, 0);
        return;
    }
    Queue(WM_TIMER, id, 0);
}
