#include "platform/qt/window_destroy_filter.h"

#include <QCoreApplication>

#include <utility>

#include <xcb/xcb.h>

WindowDestroyFilter::WindowDestroyFilter(unsigned long window, std::function<void()> destroyed)
    : window_(window), destroyed_(std::move(destroyed)) {
    QCoreApplication::instance()->installNativeEventFilter(this);
}

WindowDestroyFilter::~WindowDestroyFilter() {
    if (QCoreApplication::instance() != nullptr) {
        QCoreApplication::instance()->removeNativeEventFilter(this);
    }
}

bool WindowDestroyFilter::nativeEventFilter(const QByteArray& eventType, void* message,
                                            qintptr* /*result*/) {
    if (reported_ || eventType != "xcb_generic_event_t") {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // Only the server's own notice: one sent by another client (SendEvent,
    // the top bit set) destroys nothing.
    if (event->response_type != XCB_DESTROY_NOTIFY) {
        return false;
    }
    const auto* destroy = static_cast<const xcb_destroy_notify_event_t*>(message);
    if (destroy->window == window_ && destroyed_) {
        reported_ = true;
        destroyed_();
    }
    // Qt sees the event as well.
    return false;
}
