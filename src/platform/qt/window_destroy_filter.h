// Tells when another X client destroys a window of ours (XDestroyWindow):
// the X server then sends DestroyNotify, and Qt goes on as if the window
// were still there. Only the xcb platform has such events; elsewhere the
// filter never fires.
#pragma once

#include <QAbstractNativeEventFilter>
#include <QByteArray>

#include <functional>

class WindowDestroyFilter : public QAbstractNativeEventFilter {
  public:
    // Installed on the application until the filter is destroyed; destroyed
    // is called once, on the first DestroyNotify for window.
    WindowDestroyFilter(unsigned long window, std::function<void()> destroyed);
    ~WindowDestroyFilter() override;
    WindowDestroyFilter(const WindowDestroyFilter&) = delete;
    WindowDestroyFilter& operator=(const WindowDestroyFilter&) = delete;

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

  private:
    unsigned long window_;
    std::function<void()> destroyed_;
    bool reported_ = false;
};
