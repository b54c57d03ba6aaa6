// The device-like window of a dialog: a 240 x 320 device screen shown at an
// integer zoom, with the navigation bar (caption and the Done button) at the
// top, the dialog's client area below it and the empty menu-bar area at the
// bottom. The client area shows the raster of the window's device context,
// every pixel a sharp square of the zoom's size; the template's controls lie
// on top of it.
#pragma once

#include "platform/qt/device_screen.h"
#include "platform/qt/raster_surface.h"
#include "platform/win_resources.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>

class ClientArea;
class QLabel;
class QPushButton;
class WindowDestroyFilter;

// The command a key gives, as the dialog's buttons do: + (or =) zoom in,
// - zoom out, on the main keyboard or the keypad; S Start, R Route. 0 for
// any other key.
int CommandForKey(int key);

// What the window reports to its dialog.
struct DeviceWindowEvents {
    std::function<void(int controlId)> command;
    std::function<void()> closeRequest;
    // The window system asked for the window to be painted.
    std::function<void()> paintRequest;
    std::function<void()> shown;
    // Another X client destroyed the window.
    std::function<void()> destroyed;
};

class DeviceWindow : public QWidget {
  public:
    DeviceWindow(const DialogTemplate& dialogTemplate, const RasterSurface& raster, int zoom,
                 DeviceWindowEvents events);
    ~DeviceWindow() override;

    int Zoom() const { return zoom_; }
    // False when the dialog has no control with that identifier.
    bool SetControlText(int controlId, const QString& text);
    bool SetControlText(int controlId, const wchar_t* text);
    QString ControlText(int controlId) const;
    QWidget* Control(int controlId) const;
    void SetCaption(const QString& caption);
    QString Caption() const;
    // Shows the raster as it is now.
    void RefreshClientArea();
    // Brings the window to the front and gives it the input focus.
    void Activate();
    // After the dialog has ended, close requests close the window.
    void AllowClose() { closeAllowed_ = true; }

  protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void BuildNavigationBar();
    void BuildControl(const DialogItemTemplate& item);
    QFont ControlFont(int pixelSize, bool bold) const;

    int zoom_;
    DeviceWindowEvents events_;
    QLabel* caption_ = nullptr;
    ClientArea* clientArea_ = nullptr;
    std::map<int, QWidget*> controls_;
    // Texts of hidden edits, set on them when they are shown.
    std::map<int, std::wstring> hiddenTexts_;
    bool closeAllowed_ = false;
    std::unique_ptr<WindowDestroyFilter> destroyFilter_;
};
