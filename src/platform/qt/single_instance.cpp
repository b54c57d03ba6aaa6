#include "platform/qt/single_instance.h"

#include "platform/program_location.h"

#include <QByteArray>
#include <QFile>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr int ConnectTimeoutMs = 2000;
constexpr int WriteTimeoutMs = 2000;
constexpr qint64 MaxRequestBytes = 64;
constexpr int AnswerTimeoutMs = 2000;
constexpr qint64 MaxAnswerBytes = 8192;
const QByteArray RaiseRequest("raise\n");
const QByteArray DirectoryAnswer("directory ");

bool IsPlainIdentifier(const wchar_t* name) {
    if (name == nullptr || name[0] == L'\0' || std::wcslen(name) > 64) {
        return false;
    }
    for (const wchar_t* c = name; *c != L'\0'; ++c) {
        const bool plain = (*c >= L'a' && *c <= L'z') || (*c >= L'A' && *c <= L'Z') ||
                           (*c >= L'0' && *c <= L'9') || *c == L'_';
        if (!plain) {
            return false;
        }
    }
    return true;
}

// Says once on standard error why a place for the socket was passed over.
void SayOnce(const QByteArray& line) {
    static QByteArray said;
    if (!said.contains(line)) {
        said += line;
        std::fprintf(stderr, "%s", line.constData());
    }
}

// Whether path is a directory of this user's that nobody else may enter.
// follow: a link to it counts (the runtime directory the session gives).
bool IsOwnPrivateDirectory(const QByteArray& path, bool follow) {
    struct stat info {};
    const int found = follow ? stat(path.constData(), &info) : lstat(path.constData(), &info);
    return found == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           (info.st_mode & 077) == 0;
}

// path made owner-only when missing, and kept only when it is this user's
// own: another user may have made it first.
bool MakeOwnPrivateDirectory(const QByteArray& path) {
    if (mkdir(path.constData(), 0700) != 0 && errno != EEXIST) {
        SayOnce("tarnwheel: cannot make " + path +
                " for the single-instance socket: " + QByteArray(std::strerror(errno)) + "\n");
        return false;
    }
    if (!IsOwnPrivateDirectory(path, false)) {
        SayOnce("tarnwheel: " + path +
                " is not a directory of this user's alone; the single-instance socket goes "
                "elsewhere\n");
        return false;
    }
    return true;
}

// A directory of this user's that nobody else may enter: the session's
// runtime directory, else /tmp/tarnwheel-<uid>, else one in the user's cache
// directory (which nobody else can make in advance). Empty when none serves,
// which is said on standard error.
QString PrivateDirectory() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/') {
        if (IsOwnPrivateDirectory(runtime, true)) {
            return QFile::decodeName(runtime);
        }
        SayOnce("tarnwheel: XDG_RUNTIME_DIR " + QByteArray(runtime) +
                " is not a directory of this user's alone; the single-instance socket goes "
                "elsewhere\n");
    }
    const QByteArray shared = "/tmp/tarnwheel-" + QByteArray::number(geteuid());
    if (MakeOwnPrivateDirectory(shared)) {
        return QFile::decodeName(shared);
    }
    QByteArray cache = std::getenv("XDG_CACHE_HOME");
    if (!cache.startsWith('/')) {
        const std::string home = HomeDirectory();
        cache = home.empty() ? QByteArray() : QByteArray::fromStdString(home) + "/.cache";
    }
    if (!cache.isEmpty()) {
        mkdir(cache.constData(), 0700); // a missing cache directory is made as usual
        const QByteArray own = cache + "/tarnwheel-runtime";
        if (MakeOwnPrivateDirectory(own)) {
            return QFile::decodeName(own);
        }
    }
    SayOnce("tarnwheel: no private directory for the single-instance socket: a second copy "
            "will not be stopped\n");
    return QString();
}

// Whether the process at the other end of a local socket runs as this user.
bool PeerIsThisUser(qintptr descriptor) {
    struct ucred peer {};
    socklen_t size = sizeof peer;
    if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0) {
        return false;
    }
    return peer.uid == geteuid();
}

} // namespace

bool IsSameDirectory(const QString& running, const std::string& ours) {
    const QByteArray theirs = QFile::encodeName(running);
    struct stat a {};
    struct stat b {};
    if (stat(theirs.constData(), &a) == 0 && stat(ours.c_str(), &b) == 0) {
        return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    }
    return theirs == QByteArray::fromStdString(ours);
}

QString InstanceSocketPath(const wchar_t* className) {
    if (!IsPlainIdentifier(className)) {
        return QString();
    }
    const QString directory = PrivateDirectory();
    if (directory.isEmpty()) {
        return QString();
    }
    return directory + QStringLiteral("/tarnwheel-") + QString::fromWCharArray(className);
}

bool InstanceListener::Listen(const QString& path, const QString& directory,
                              std::function<void()> raise) {
    Close();
    if (path.isEmpty()) {
        return false;
    }
    {
        // Listening would replace the socket of a copy that still runs.
        RunningInstance other;
        if (other.Connect(path)) {
            return false;
        }
    }
    raise_ = std::move(raise);
    answer_ = DirectoryAnswer + QFile::encodeName(directory) + '\n';
    // The socket is made owner-only before it appears under its name, which
    // also replaces one left behind by a crashed run.
    server_.setSocketOptions(QLocalServer::UserAccessOption);
    QObject::connect(&server_, &QLocalServer::newConnection, &server_, [this] { AcceptPending(); });
    if (!server_.listen(path)) {
        SayOnce("tarnwheel: cannot listen on " + QFile::encodeName(path) + ": " +
                server_.errorString().toLocal8Bit() + "; a second copy will not be stopped\n");
        return false;
    }
    return true;
}

void InstanceListener::Close() {
    QObject::disconnect(&server_, nullptr, nullptr, nullptr);
    server_.close();
    raise_ = nullptr;
}

void InstanceListener::AcceptPending() {
    while (server_.hasPendingConnections()) {
        QLocalSocket* client = server_.nextPendingConnection();
        if (!PeerIsThisUser(client->socketDescriptor())) {
            client->abort();
            client->deleteLater();
            continue;
        }
        auto handle = [this, client] {
            const QByteArray request = client->read(MaxRequestBytes);
            if (request.startsWith(RaiseRequest) && raise_) {
                raise_();
                client->write(answer_);
            }
            client->disconnectFromServer();
        };
        QObject::connect(client, &QLocalSocket::readyRead, client, handle);
        QObject::connect(client, &QLocalSocket::disconnected, client, &QObject::deleteLater);
        if (client->bytesAvailable() > 0) {
            handle();
        }
    }
}

bool RunningInstance::Connect(const QString& path) {
    if (path.isEmpty()) {
        return false;
    }
    socket_.connectToServer(path);
    if (!socket_.waitForConnected(ConnectTimeoutMs)) {
        socket_.abort();
        return false;
    }
    return true;
}

bool RunningInstance::IsConnected() const {
    return socket_.state() == QLocalSocket::ConnectedState;
}

bool RunningInstance::RequestRaise(QString* directory) {
    directory->clear();
    if (!IsConnected()) {
        return false;
    }
    const bool sent = socket_.write(RaiseRequest) == RaiseRequest.size() &&
                      socket_.waitForBytesWritten(WriteTimeoutMs);
    // The answer is one line; the running copy closes the connection after it.
    QByteArray answer;
    while (sent && !answer.contains('\n') && answer.size() < MaxAnswerBytes &&
           (socket_.bytesAvailable() > 0 || socket_.waitForReadyRead(AnswerTimeoutMs))) {
        answer += socket_.read(MaxAnswerBytes - answer.size());
    }
    if (answer.startsWith(DirectoryAnswer) && answer.contains('\n')) {
        const QByteArray line = answer.mid(DirectoryAnswer.size());
        *directory = QFile::decodeName(line.left(line.indexOf('\n')));
    }
    socket_.disconnectFromServer();
    return sent;
}
