// Finding the running copy of the program: while its dialog exists, a
// program listens on a local socket named for its window class in a
// directory that only its user can enter; another start of the program
// connects to it and asks it to bring its window to the front; the running
// copy answers with its program directory.
#pragma once

#include <QByteArray>
#include <QLocalServer>
#include <QLocalSocket>
#include <QString>

#include <functional>

// The socket of a window class: in $XDG_RUNTIME_DIR, or else in the
// directory /tmp/tarnwheel-<uid>, which is created owner-only and refused
// when it is not a directory of this user that nobody else may enter. Empty
// when there is no such directory or the class name is not a plain
// identifier.
QString InstanceSocketPath(const wchar_t* className);

// The side of the running copy.
class InstanceListener {
  public:
    // Listens on path; raise runs when a process of the same user asks for
    // the window, which is then told the directory. A socket left behind by
    // a run that crashed is replaced; false when another copy already
    // listens there or listening fails.
    bool Listen(const QString& path, const QString& directory, std::function<void()> raise);
    void Close();

  private:
    void AcceptPending();

    QLocalServer server_;
    QByteArray answer_;
    std::function<void()> raise_;
};

// The side of a new start.
class RunningInstance {
  public:
    // True when a copy listens on path; the connection stays open for
    // RequestRaise.
    bool Connect(const QString& path);
    bool IsConnected() const;
    // Asks the running copy to bring its window forward, then disconnects;
    // *directory is the running copy's program directory, or empty when it
    // did not say.
    bool RequestRaise(QString* directory);

  private:
    QLocalSocket socket_;
};
