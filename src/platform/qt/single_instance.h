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
#include <string>

// The socket of a window class, in the first directory of this user's that
// nobody else may enter: $XDG_RUNTIME_DIR, else /tmp/tarnwheel-<uid>, else
// tarnwheel-runtime in the user's cache directory ($XDG_CACHE_HOME or
// ~/.cache); the last two are made owner-only when missing. A directory that
// is not the user's alone (another user made /tmp/tarnwheel-<uid> first) is
// passed over, and that is said once on standard error. Empty, also said,
// when none serves; empty when the class name is not a plain identifier.
QString InstanceSocketPath(const wchar_t* className);

// Whether the running copy's program directory and this one's are the same
// directory, however each is named.
bool IsSameDirectory(const QString& running, const std::string& ours);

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
