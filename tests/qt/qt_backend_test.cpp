// The Qt backend with a real window on the offscreen platform: the dialog's
// messages and their order, its controls, timers during a message box, the
// open-file dialog, close requests, the executable's path and the
// single-instance socket.
#include "platform/qt/file_dialog.h"
#include "platform/qt/module_path.h"
#include "platform/qt/qt_backend.h"
#include "platform/qt/single_instance.h"
#include "platform/win_crt.h"
#include "platform/win_gdi.h"
#include "resources/dialog_resources.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPaintEvent>
#include <QPicture>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// 0x8000 is where Windows starts the range of message numbers left to applications, so a message
// posted with it cannot be mistaken for one the platform sends by itself.
constexpr UINT WM_APP_TEST = 0x8000;

using Script = std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)>;
// The dialog call takes a plain function pointer, which cannot carry a capturing lambda, so the
// current test's script waits here. Run fills it and TearDown empties it. Scripts capture locals
// of their test by reference and must not be called once that test's body has returned.
Script RunningScript;

// Calling an empty std::function throws, so a message that comes while no script is set is
// answered with FALSE, which tells the dialog code that it was not handled.
INT_PTR ScriptedProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    return RunningScript ? RunningScript(dialog, message, wParam, lParam) : FALSE;
}

// mkdtemp replaces the six X's in place, so the pattern has to be a writable array and not a
// pointer to a literal. The result ends in a slash and names can be appended directly. A failure
// gives an empty string, which callers must check before they build paths from it.
std::string MakeTemporaryDirectory() {
    char pattern[] = "/tmp/tarnwheel-qt-XXXXXX";
    return mkdtemp(pattern) != nullptr ? std::string(pattern) + "/" : std::string();
}

// Gives the form in which the platform layer reports a POSIX path, for comparison with what its
// calls return. A path that cannot be converted gives an empty string.
std::wstring PlatformPath(const std::string& posixPath) {
    wchar_t path[4096];
    return PlatformPathFromPosix(posixPath.c_str(), path, 4096) ? std::wstring(path)
                                                                : std::wstring();
}

// Runs a check on the modal window that the code under test opens next; one
// that the check leaves open is closed after two seconds, as a failure.
void WhenModalOpens(std::function<void(QWidget*)> check) {
    // The timer lives on the heap because this function returns before the modal window exists. It
    // must be called before the code that opens the window: that code blocks, and the timer then
    // fires from the window's own event loop.
    auto* poll = new QTimer;
    QObject::connect(poll, &QTimer::timeout, [poll, check] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            // deleteLater leaves the timer, and the lambda now running inside it, alive until
            // control is back in an event loop. The timer is stopped before the check runs, so a
            // check that handles events itself cannot be entered a second time.
            poll->deleteLater();
            poll->stop();
            check(modal);
            // The modal window is the context object of this call: if it is destroyed within the
            // two seconds, the callback is dropped and never touches a dead window. It also ends
            // the wait when a failed ASSERT made the check return early without answering the
            // window.
            QTimer::singleShot(2000, modal, [modal] {
                ADD_FAILURE() << "the modal window was left open";
                modal->close();
            });
        }
    });
    poll->start(10);
}

// A program directory holding the executable's link, and a backend started
// from it, running the main dialog's template.
class QtBackendTest : public ::testing::Test {
  protected:
    // The order matters: with an empty directory name the link would be made in the working
    // directory, hence the check first. The link to /proc/self/exe gives the backend a program
    // path inside the temporary directory. The class is registered under the name that the
    // single-instance tests later search for.
    void SetUp() override {
        ASSERT_FALSE(directory.empty());
        std::filesystem::create_symlink("/proc/self/exe", directory + "tarnwheel");
        RegisterProgramResources(ProgramResourceTable, ProgramResourceTableCount);
        backend = std::make_unique<QtBackend>((directory + "tarnwheel").c_str());
        SetPlatformBackend(backend.get());
        WNDCLASSW windowClass{};
        windowClass.lpszClassName = MainWindowClass;
        windowClass.hIcon = LoadIconW(nullptr, MAKEINTRESOURCEW(MainIconResource));
        ASSERT_NE(RegisterClassW(&windowClass), 0);
    }

    // The script goes first, so that messages sent while the backend is taken down no longer reach
    // a finished test. The platform layer holds a plain pointer to the backend, so that is cleared
    // before the object is destroyed. The error_code form of remove_all reports a failure without
    // throwing.
    void TearDown() override {
        RunningScript = nullptr;
        SetPlatformBackend(nullptr);
        backend.reset();
        std::error_code ignored;
        std::filesystem::remove_all(directory, ignored);
    }

    // Runs the dialog with the script as its procedure; a dialog still open
    // after ten seconds is ended with -2.
    INT_PTR Run(Script script) {
        // The script is stored before the dialog starts, because WM_INITDIALOG already goes
        // through ScriptedProc.
        RunningScript = std::move(script);
        const auto* dialogTemplate = static_cast<const DialogTemplate*>(LoadResource(
            nullptr, FindResourceW(nullptr, MAKEINTRESOURCEW(MainDialogResource), RT_DIALOG)));
        // The watchdog is a local, so it is gone when Run returns and cannot end a later dialog.
        // Its -2 differs from the results that the tests choose themselves (7, 5 and 3), so a test
        // that hung is told from one that ended as planned.
        QTimer watchdog;
        watchdog.setSingleShot(true);
        QObject::connect(&watchdog, &QTimer::timeout, [this] { EndDialog(backend->Dialog(), -2); });
        watchdog.start(10000);
        // Blocks in the dialog's message loop until some handler calls EndDialog, and returns the
        // value given there. A script that ends the dialog on no path therefore costs the full ten
        // seconds.
        return DialogBoxIndirectParamW(nullptr, dialogTemplate, nullptr, ScriptedProc, 0);
    }

    // GoogleTest builds a new fixture object for each test, so this initialiser gives each its own
    // directory. It ends in a slash, or is empty if the directory could not be made.
    std::string directory = MakeTemporaryDirectory();
    std::unique_ptr<QtBackend> backend;
};

// The script records each message in order, posts one of its own from WM_INITDIALOG and ends the
// dialog at the first WM_PAINT. The posted message must arrive after the handler has returned but
// before the window is shown.
TEST_F(QtBackendTest, InitDialogComesFirstThenTheWindowShowsAndPaints) {
    std::vector<UINT> messages;
    RECT client{};
    bool initialising = false;
    bool postedDuringInit = false;
    const INT_PTR result = Run([&](HWND dialog, UINT message, WPARAM, LPARAM) {
        messages.push_back(message);
        if (message == WM_INITDIALOG) {
            initialising = true;
            GetClientRect(dialog, &client);
            PostMessageW(dialog, WM_APP_TEST, 0, 0);
            initialising = false;
        } else if (message == WM_APP_TEST) {
            // The flag turns true when the message arrives with initialising already back at
            // false, that is outside the handler. Delivery from within PostMessageW would find
            // initialising still true and leave the flag false.
            postedDuringInit = !initialising;
        } else if (message == WM_PAINT) {
            EndDialog(dialog, 7);
        }
        return FALSE;
    });

    EXPECT_EQ(result, 7);
    // This has to be an ASSERT, since the checks below read elements 0 to 3 and would run past the
    // end of a shorter list.
    ASSERT_GE(messages.size(), 4u);
    EXPECT_EQ(messages[0], WM_INITDIALOG);
    EXPECT_EQ(messages[1], WM_APP_TEST);
    EXPECT_TRUE(postedDuringInit) << "a posted message ran inside the handler that posted it";
    EXPECT_EQ(messages[2], WM_SHOWWINDOW);
    EXPECT_EQ(messages[3], WM_SIZE);
    // The dialog was ended while handling WM_PAINT, so this also shows that no further message
    // reached the procedure after EndDialog.
    EXPECT_EQ(messages.back(), WM_PAINT);
    EXPECT_EQ(client.right, 240);
    EXPECT_EQ(client.bottom, 268);
    EXPECT_EQ(backend->Window(), nullptr) << "the window outlived its dialog";
}

TEST_F(QtBackendTest, ControlsStandWhereTheTemplatePutsThem) {
    struct Expected {
        int id;
        bool visible;
        QRect geometry; // device pixels in the client area
    };
    // The positions are those at zoom 1 and relative to the client area. The table also fixes
    // which controls start hidden: 1 and 4001.
    const Expected expected[] = {
        {1, false, QRect(210, 65, 30, 20)},    {4001, false, QRect(0, 117, 216, 20)},
        {4002, true, QRect(0, 65, 36, 20)},    {4003, true, QRect(0, 254, 48, 13)},
        {4004, true, QRect(192, 254, 48, 13)}, {4005, true, QRect(0, 85, 36, 20)},
        {4006, true, QRect(0, 0, 18, 20)},     {4007, true, QRect(222, 0, 18, 20)},
    };
    Run([&](HWND dialog, UINT message, WPARAM, LPARAM) {
        if (message != WM_SHOWWINDOW) {
            return FALSE;
        }
        const int zoom = backend->Window()->Zoom();
        for (const Expected& control : expected) {
            QWidget* widget = backend->Window()->Control(control.id);
            // An ASSERT would not compile here, as it returns without a value and this lambda
            // returns one. Going on to the next control also makes sure that EndDialog below is
            // reached.
            if (widget == nullptr) {
                ADD_FAILURE() << "no control " << control.id;
                continue;
            }
            EXPECT_EQ(widget->isVisible(), control.visible) << control.id;
            const QRect geometry = widget->geometry();
            // Dividing by the zoom makes the check independent of the screen's height. At zoom 3,
            // control 4002 stands at (0, 195) with 108 by 60 pixels, which gives back (0, 65) and
            // 36 by 20.
            EXPECT_EQ(QRect(geometry.x() / zoom, geometry.y() / zoom, geometry.width() / zoom,
                            geometry.height() / zoom),
                      control.geometry)
                << control.id;
        }
        EXPECT_EQ(backend->Window()->size(), QSize(240 * zoom, 320 * zoom));
        EXPECT_FALSE(backend->Window()->windowIcon().isNull());
        EndDialog(dialog, 0);
        return FALSE;
    });
}

TEST_F(QtBackendTest, TextsReachTheControlsAndTheCaption) {
    Run([&](HWND dialog, UINT message, WPARAM, LPARAM) {
        if (message != WM_INITDIALOG) {
            return FALSE;
        }
        EXPECT_TRUE(SetDlgItemTextW(dialog, 4003, L"LA 48 7"));
        EXPECT_TRUE(SetDlgItemTextW(dialog, 4001, L"$GPGGA,1"));
        // The template has no control 4999, so the call must report failure and not quietly accept
        // the text.
        EXPECT_FALSE(SetDlgItemTextW(dialog, 4999, L"none"));
        EXPECT_TRUE(SetWindowTextW(dialog, L"Data in Port missing!"));
        // The texts are read back inside WM_INITDIALOG, because the window goes away with the
        // dialog and backend->Window() is null once Run has returned.
        EXPECT_EQ(backend->Window()->ControlText(4003), QStringLiteral("LA 48 7"));
        EXPECT_EQ(backend->Window()->ControlText(4001), QStringLiteral("$GPGGA,1"));
        EXPECT_EQ(backend->Window()->Caption(), QStringLiteral("Data in Port missing!"));
        EXPECT_EQ(backend->Window()->windowTitle(), QStringLiteral("Data in Port missing!"));
        EndDialog(dialog, 0);
        return TRUE;
    });
}

// The clicks are made at WM_SHOWWINDOW and come back as WM_COMMAND with the control's number in
// the low word. The second command triggers a close request, which must arrive as WM_CLOSE and
// leave the decision to the dialog procedure.
TEST_F(QtBackendTest, ButtonsSendTheirCommandsAndTheCloseButtonOnlyAsks) {
    std::vector<WORD> commands;
    bool visibleAfterCloseRequest = false;
    const INT_PTR result = Run([&](HWND dialog, UINT message, WPARAM wParam, LPARAM) {
        if (message == WM_SHOWWINDOW) {
            // The buttons are found by their labels, so the test ties each label to its command
            // number. The one labelled "ok" is hidden in this template, but click() works on a
            // hidden button as long as it is enabled.
            for (QPushButton* button : backend->Window()->findChildren<QPushButton*>()) {
                if (button->text() == QStringLiteral("ok") ||
                    button->text() == QStringLiteral("Start")) {
                    button->click();
                }
            }
        } else if (message == WM_COMMAND) {
            commands.push_back(LOWORD(wParam));
            if (commands.size() == 2) {
                backend->Window()->close();
                // Read straight after close(), before the script has had a chance to call
                // EndDialog from a later message.
                visibleAfterCloseRequest = backend->Window()->isVisible();
            }
        } else if (message == WM_CLOSE) {
            EndDialog(dialog, 5);
        }
        return FALSE;
    });
    EXPECT_EQ(result, 5);
    EXPECT_EQ(commands, (std::vector<WORD>{IDOK, 4002}));
    EXPECT_TRUE(visibleAfterCloseRequest) << "the window closed itself on a close request";
}

TEST_F(QtBackendTest, MessageBoxShowsPlainTextWhileTimerMessagesGoOn) {
    int ticksWhileOpen = 0;
    bool boxOpen = false;
    // A QPointer turns null when the box is destroyed, so a late timer message finds null here and
    // not a dangling pointer.
    QPointer<QMessageBox> shownBox;
    int answer = 0;
    Run([&](HWND dialog, UINT message, WPARAM wParam, LPARAM) {
        if (message == WM_INITDIALOG) {
            SetTimer(dialog, 1, 20, nullptr);
            // The box is opened from a posted message and not from WM_INITDIALOG, so the dialog's
            // initialisation is complete before MessageBoxW blocks.
            PostMessageW(dialog, WM_APP_TEST, 0, 0);
        } else if (message == WM_TIMER && wParam == 1) {
            // While MessageBoxW below has not returned, its event loop calls this same script
            // again for each timer message. Those nested calls see boxOpen as true and are
            // counted; ticks before the box opens add nothing.
            ticksWhileOpen += boxOpen ? 1 : 0;
            // Answered once timer messages have come while it was open.
            if (ticksWhileOpen == 3 && shownBox != nullptr) {
                shownBox->button(QMessageBox::Ok)->click();
            }
        } else if (message == WM_APP_TEST) {
            // Set up before MessageBoxW, which does not return until the box is answered. The
            // check may use ASSERT because its lambda returns nothing.
            WhenModalOpens([&](QWidget* modal) {
                auto* box = qobject_cast<QMessageBox*>(modal);
                ASSERT_NE(box, nullptr);
                EXPECT_EQ(box->textFormat(), Qt::PlainText);
                // The markup and the entity must come out letter for letter. Read as rich text,
                // the same string would show a bold B1 and a single ampersand.
                EXPECT_EQ(box->text(), QStringLiteral("<b>B1</b> &amp; more"));
                EXPECT_EQ(box->windowTitle(), QStringLiteral("Route error"));
                EXPECT_EQ(box->standardButtons(), QMessageBox::Ok);
                EXPECT_EQ(box->parentWidget(), backend->Window());
                shownBox = box;
                // Without timer messages the box is answered at last all the same.
                QTimer::singleShot(20000, box, [box] { box->button(QMessageBox::Ok)->click(); });
            });
            boxOpen = true;
            answer = MessageBoxW(dialog, L"<b>B1</b> &amp; more", L"Route error", MB_OK);
            boxOpen = false;
            KillTimer(dialog, 1);
            EndDialog(dialog, 0);
        }
        return TRUE;
    });
    EXPECT_EQ(answer, IDOK);
    EXPECT_GE(ticksWhileOpen, 3);
}

TEST_F(QtBackendTest, OpenFileDialogOffersRoutesInTheProgramDirectory) {
    std::ofstream(directory + "B1.txt") << "NO-ROUTE\n";
    struct Case {
        const char* name;
        DWORD maxFile;
        bool choose;
        BOOL result;
    };
    // The third case accepts the same file as the first, but eight characters cannot hold its
    // path. The call must then fail as if cancelled, and the buffer must still read as an empty
    // string.
    const Case cases[] = {
        {"chosen", 260, true, TRUE},
        {"cancelled", 260, false, FALSE},
        {"path longer than the buffer", 8, true, FALSE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wchar_t file[260] = L"";
        // Starts at a value that is neither TRUE nor FALSE, so a run in which the dialog call was
        // never reached fails the comparison in each case.
        BOOL result = -1;
        QString title;
        QStringList filters;
        QString shownDirectory;
        Run([&](HWND dialog, UINT message, WPARAM, LPARAM) {
            if (message != WM_SHOWWINDOW) {
                return FALSE;
            }
            // Has to come before GetOpenFileNameW, which blocks until the file dialog is closed.
            // The check copies title, filters and directory into locals of the test because the
            // dialog is gone by the time they are compared.
            WhenModalOpens([&](QWidget* modal) {
                auto* files = qobject_cast<QFileDialog*>(modal);
                ASSERT_NE(files, nullptr);
                title = files->windowTitle();
                filters = files->nameFilters();
                shownDirectory = files->directory().absolutePath();
                if (c.choose) {
                    // Typed into the name field, as a user would choose it.
                    auto* name = files->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                    ASSERT_NE(name, nullptr);
                    name->setText(QString::fromStdString(directory + "B1.txt"));
                    static_cast<QDialog*>(files)->accept(); // public there
                } else {
                    files->reject();
                }
            });
            OPENFILENAMEW record{};
            record.lStructSize = 76;
            record.hwndOwner = dialog;
            // The list is made of pairs of a name and a pattern, each ended by a null, and an
            // empty string ends the list. The literal's own hidden terminator supplies that last
            // null.
            record.lpstrFilter = L"Route\0B*.txt\0";
            record.lpstrFile = file;
            record.nMaxFile = c.maxFile;
            record.lpstrTitle = L"Open Route File";
            record.Flags = OFN_EXPLORER;
            result = GetOpenFileNameW(&record);
            EndDialog(dialog, 0);
            return FALSE;
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(title, QStringLiteral("Open Route File"));
        EXPECT_EQ(filters, QStringList{QStringLiteral("Route (B*.txt)")});
        // The dialog may show the directory with symbolic links resolved, as where /tmp is itself
        // a link, so the expectation is made canonical too. Neither side then ends in a slash, and
        // both get one added.
        EXPECT_EQ(shownDirectory + "/",
                  QString::fromStdString(std::filesystem::canonical(directory).string() + "/"));
        EXPECT_EQ(std::wstring(file), c.result ? PlatformPath(directory + "B1.txt") : L"");
    }
}

TEST(NameFilters, FollowTheRecordsPairs) {
    struct Case {
        const wchar_t* filter;
        QStringList expected;
    };
    // Semicolons between patterns become the spaces that Qt expects: "*.txt;*.log" under "Text"
    // gives "Text (*.txt *.log)". A name without a pattern, an empty list and a null pointer all
    // give no filters.
    const Case cases[] = {
        {L"Route\0B*.txt\0", {QStringLiteral("Route (B*.txt)")}},
        {L"Text\0*.txt;*.log\0All\0*\0",
         {QStringLiteral("Text (*.txt *.log)"), QStringLiteral("All (*)")}},
        {L"Lonely\0", {}},
        {L"", {}},
        {nullptr, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameFiltersOf(c.filter), c.expected);
    }
}

// The path must be that of the link in the temporary directory and not of the test program it
// leads to, since the program looks for its files beside the link.
TEST_F(QtBackendTest, ModulePathKeepsTheLinkAndTellsWhenItIsCut) {
    wchar_t path[128];
    const std::wstring expected = PlatformPath(directory + "tarnwheel");
    EXPECT_EQ(GetModuleFileNameW(nullptr, path, 128), expected.size());
    EXPECT_EQ(std::wstring(path), expected);

    wchar_t shortPath[6];
    // A buffer that is too small is filled with what fits and a terminator, and the call returns
    // the buffer's size. Six characters hold five of the path and the null. A full success returns
    // the length without the null, so a result equal to the size means that the path was cut.
    EXPECT_EQ(GetModuleFileNameW(nullptr, shortPath, 6), 6u);
    EXPECT_EQ(std::wstring(shortPath), expected.substr(0, 5));
}

TEST(ExecutablePath, IsAbsoluteWithoutResolvingLinks) {
    const std::string directory = MakeTemporaryDirectory();
    ASSERT_FALSE(directory.empty());
    std::filesystem::create_symlink("/proc/self/exe", directory + "tarnwheel");
    std::filesystem::create_directory(directory + "bin");
    std::filesystem::create_symlink("/proc/self/exe", directory + "bin/tarnwheel-linked");
    // The real path of the test program, which is the expected answer when the argument is empty
    // or names nothing that exists.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::filesystem::path before = std::filesystem::current_path();
    std::filesystem::current_path(directory);
    // Copied into a string before setenv, since changing the environment can invalidate the
    // pointer that getenv returned.
    const std::string searchPath = getenv("PATH") != nullptr ? getenv("PATH") : "";
    setenv("PATH", (directory + "bin").c_str(), 1);

    struct Case {
        std::string argument;
        std::string expected;
    };
    // A leading "./" is dropped, but "bin/../" stays, because removing it would be wrong if bin
    // were a link. A name without a slash is looked up in PATH, where only the bin directory of
    // this test is listed.
    const Case cases[] = {
        {directory + "tarnwheel", directory + "tarnwheel"},
        {"./tarnwheel", directory + "tarnwheel"},
        {"bin/../tarnwheel", directory + "bin/../tarnwheel"},
        {"tarnwheel-linked", directory + "bin/tarnwheel-linked"},
        {"missing/tarnwheel", self},
        {"", self},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExecutablePathFromArgument(c.argument.c_str()), c.expected) << c.argument;
    }

    // The working directory and PATH belong to the whole process, so both are put back for the
    // tests that follow. The directory is left before it is deleted. The checks above are EXPECTs,
    // so a failed case still gets here.
    setenv("PATH", searchPath.c_str(), 1);
    std::filesystem::current_path(before);
    std::filesystem::remove_all(directory);
}

TEST(DeviceZoom, IsTheLargestThatFitsWithATitleBar) {
    // The screen's available height: 320 rows a zoom step, 32 kept for the
    // title bar of a window manager.
    const struct {
        int availableHeight;
        int zoom;
    } cases[] = {
        {200, 1},  {351, 1},  {671, 1},  {672, 2},  {991, 2},  {992, 3},
        {1050, 3}, {1440, 4}, {2112, 6}, {2160, 6}, {2592, 8}, {768, 2},
    };
    // The expected zoom is (height - 32) / 320 rounded down, but at least 1. A height of 671
    // leaves 639 rows and gives 1, while 672 leaves exactly 640 and gives 2. At 200 the division
    // gives 0, which is raised to 1.
    for (const auto& c : cases) {
        EXPECT_EQ(DeviceZoomFor(c.availableHeight), c.zoom) << c.availableHeight;
    }
}

// A command of 0 means that the key does nothing. Equal counts as plus, so on keyboards where the
// two share a key it works without Shift; underscore, which often shares a key with minus, has no
// command.
TEST(DeviceKeys, GiveTheCommandsOfTheButtons) {
    const struct {
        int key;
        int command;
    } cases[] = {
        {Qt::Key_Plus, 4007}, {Qt::Key_Equal, 4007}, {Qt::Key_Minus, 4006},
        {Qt::Key_S, 4002},    {Qt::Key_R, 4005},     {Qt::Key_Escape, 0},
        {Qt::Key_Return, 0},  {Qt::Key_O, 0},        {Qt::Key_Underscore, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CommandForKey(c.key), c.command) << c.key;
    }
}

// A key pressed in the window, on the main keyboard or the keypad, reaches
// the dialog as its button's command; other keys give nothing.
TEST(DeviceKeys, ReachTheDialogAsCommands) {
    RasterSurface raster(ClientAreaWidth, ClientAreaHeight);
    RegisterProgramResources(ProgramResourceTable, ProgramResourceTableCount);
    const auto* dialogTemplate = static_cast<const DialogTemplate*>(LoadResource(
        nullptr, FindResourceW(nullptr, MAKEINTRESOURCEW(MainDialogResource), RT_DIALOG)));
    std::vector<int> commands;
    DeviceWindowEvents events;
    // The window reports commands through this function, so the test needs neither a backend nor a
    // running dialog. It captures the list by reference, and the list is declared before the
    // window so that it outlives it.
    events.command = [&](int id) { commands.push_back(id); };
    DeviceWindow window(*dialogTemplate, raster, 1, std::move(events));
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
    } presses[] = {
        {Qt::Key_Plus, Qt::ShiftModifier}, {Qt::Key_Plus, Qt::KeypadModifier},
        {Qt::Key_Minus, Qt::NoModifier},   {Qt::Key_Minus, Qt::KeypadModifier},
        {Qt::Key_X, Qt::NoModifier},       {Qt::Key_S, Qt::NoModifier},
        {Qt::Key_R, Qt::ShiftModifier},
    };
    for (const auto& press : presses) {
        QKeyEvent event(QEvent::KeyPress, press.key, press.modifiers);
        // The event goes to the Start button and not to the window, as it would if the button had
        // the focus, so the window has to notice keys aimed at its children. sendEvent returns
        // after the handling, and the list can be checked at once. Seven presses give six
        // commands, as X has none.
        QApplication::sendEvent(window.Control(4002), &event);
    }
    EXPECT_EQ(commands, (std::vector<int>{4007, 4007, 4006, 4006, 4002, 4005}));
}

TEST(DeviceWindowRaster, EveryPixelBecomesASharpSquare) {
    RasterSurface raster(ClientAreaWidth, ClientAreaHeight);
    HDC dc = CreateTargetDc(&raster);
    HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
    // The right and bottom edges of a RECT are not part of it, so this covers exactly one pixel.
    const RECT single{100, 100, 101, 101};
    FillRect(dc, &single, red);
    RegisterProgramResources(ProgramResourceTable, ProgramResourceTableCount);
    const auto* dialogTemplate = static_cast<const DialogTemplate*>(LoadResource(
        nullptr, FindResourceW(nullptr, MAKEINTRESOURCEW(MainDialogResource), RT_DIALOG)));
    DeviceWindow window(*dialogTemplate, raster, 2, DeviceWindowEvents{});
    window.RefreshClientArea();
    // grab() paints the window into a pixmap of its own, so the window never has to be shown.
    const QImage shown = window.grab().toImage();

    // Client pixel (100, 100) covers window pixels 200..201 across and
    // (26 + 100) * 2 = 252..253 down; its neighbours stay white.
    for (int y = 250; y < 256; ++y) {
        // The loops cover the square of two by two and one client pixel around it on each side.
        // Comparing exact colours catches smoothing, which would mix red into the white
        // neighbours.
        for (int x = 198; x < 204; ++x) {
            const bool inside = x >= 200 && x < 202 && y >= 252 && y < 254;
            EXPECT_EQ(shown.pixelColor(x, y), inside ? QColor(255, 0, 0) : QColor(Qt::white))
                << x << "," << y;
        }
    }
    DeleteObject(red);
    ReleaseTargetDc(dc);
}

// Every pixel of a patch of distinct colours becomes its own square at each
// zoom, with the patch's edges at odd columns and rows.
TEST(DeviceWindowRaster, EachPixelKeepsItsColourAtEveryZoom) {
    RasterSurface raster(ClientAreaWidth, ClientAreaHeight);
    HDC dc = CreateTargetDc(&raster);
    // A QRect includes its right() and bottom(): 37 + 61 - 1 = 97 and 41 + 47 - 1 = 87. The loops
    // below therefore run with <=, and the RECT for each pixel adds one.
    const QRect patch(37, 41, 61, 47);
    const auto colourAt = [](int x, int y) {
        // Since 7 and 5 share no factor with 256, red differs in all 61 columns and green in all
        // 47 rows, so no two pixels of the patch have the same colour. Pixel (37, 41) gets (3,
        // 205, 234): 259 wraps to 3, 41 * 5 is 205 and 78 * 3 is 234.
        return QColor((x * 7) % 256, (y * 5) % 256, ((x + y) * 3) % 256);
    };
    for (int y = patch.top(); y <= patch.bottom(); ++y) {
        for (int x = patch.left(); x <= patch.right(); ++x) {
            const QColor c = colourAt(x, y);
            HBRUSH brush = CreateSolidBrush(RGB(c.red(), c.green(), c.blue()));
            const RECT pixel{x, y, x + 1, y + 1};
            FillRect(dc, &pixel, brush);
            DeleteObject(brush);
        }
    }
    RegisterProgramResources(ProgramResourceTable, ProgramResourceTableCount);
    const auto* dialogTemplate = static_cast<const DialogTemplate*>(LoadResource(
        nullptr, FindResourceW(nullptr, MAKEINTRESOURCEW(MainDialogResource), RT_DIALOG)));
    for (const int zoom : {1, 2, 3}) {
        DeviceWindow window(*dialogTemplate, raster, zoom, DeviceWindowEvents{});
        window.RefreshClientArea();
        // Painted straight into an image, and through a painter into a
        // device of another kind (a picture, played back into an image).
        QPicture picture;
        window.render(&picture);
        QImage played(window.size(), QImage::Format_RGB32);
        // Black is neither the white around the patch nor left alone by a correct paint, so an
        // area that the picture fails to cover shows up as wrong.
        played.fill(Qt::black);
        QPainter player(&played);
        picture.play(&player);
        // The painter is ended before the image is read, so that all drawing has reached it.
        player.end();
        const QImage grabbed = window.grab().toImage();
        for (const QImage* shown : {&grabbed, static_cast<const QImage*>(&played)}) {
            const int top = NavigationBarHeight * zoom;
            int wrong = 0;
            // The ranges go one client pixel beyond the patch on each side to check that its edges
            // do not bleed. At zoom 3 the columns run from 36 * 3 = 108 up to but not including 99
            // * 3 = 297.
            for (int y = (patch.top() - 1) * zoom; y < (patch.bottom() + 2) * zoom; ++y) {
                for (int x = (patch.left() - 1) * zoom; x < (patch.right() + 2) * zoom; ++x) {
                    const QPoint pixel(x / zoom, y / zoom);
                    const QColor expected =
                        patch.contains(pixel) ? colourAt(pixel.x(), pixel.y()) : QColor(Qt::white);
                    // The count rises only on a mismatch, because && skips its right side
                    // otherwise. All wrong pixels are counted, but the first five alone are
                    // reported, so a fully wrong picture does not flood the log.
                    if (shown->pixelColor(x, top + y) != expected && ++wrong <= 5) {
                        ADD_FAILURE() << "zoom " << zoom << (shown == &played ? ", picture" : "")
                                      << ": window pixel " << x << "," << y;
                    }
                }
            }
            EXPECT_EQ(wrong, 0) << "zoom " << zoom;
        }
    }
    ReleaseTargetDc(dc);
}

// The threads of this process that Qt's thread pools have started, and how
// often they have been switched to: both stay the same while no work goes to
// the pools.
std::pair<int, long> PooledThreadActivity() {
    int count = 0;
    long switches = 0;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        std::getline(comm, name);
        // Linux keeps at most 15 characters of a thread's name, and this one has exactly 15, so it
        // can be compared whole. A thread that ended since the listing gives an empty name and is
        // skipped.
        if (name != "Thread (pooled)") {
            continue;
        }
        ++count;
        std::ifstream status(task.path() / "status");
        for (std::string line; std::getline(status, line);) {
            // Matches both the voluntary and the nonvoluntary line of the status file, and the two
            // are added up. std::stol skips the blank space after the colon.
            if (line.find("ctxt_switches:") != std::string::npos) {
                switches += std::stol(line.substr(line.find(':') + 1));
            }
        }
    }
    return {count, switches};
}

TEST(DeviceWindowRaster, RepaintsWithoutQtsWorkerThreads) {
    RasterSurface raster(ClientAreaWidth, ClientAreaHeight);
    HDC dc = CreateTargetDc(&raster);
    HBRUSH sky = CreateSolidBrush(RGB(64, 196, 255));
    const RECT band{0, 90, ClientAreaWidth, 120};
    FillRect(dc, &band, sky);
    RegisterProgramResources(ProgramResourceTable, ProgramResourceTableCount);
    const auto* dialogTemplate = static_cast<const DialogTemplate*>(LoadResource(
        nullptr, FindResourceW(nullptr, MAKEINTRESOURCEW(MainDialogResource), RT_DIALOG)));
    DeviceWindow window(*dialogTemplate, raster, 2, DeviceWindowEvents{});
    window.show();
    // Lets the window appear and paint for the first time before the activity is measured, so that
    // any threads started by that first paint are already in the starting figures.
    QApplication::processEvents();
    const std::pair<int, long> before = PooledThreadActivity();
    for (int cycle = 0; cycle < 3; ++cycle) {
        window.RefreshClientArea();
        // repaint() paints before it returns, unlike update(), which queues the work. Each of the
        // three cycles is thus finished when the activity is read again.
        window.repaint();
    }
    EXPECT_EQ(PooledThreadActivity(), before) << before.first;
    const QImage shown = window.grab().toImage();
    // Client row 119 is sky, row 120 white, each two window rows high.
    EXPECT_EQ(shown.pixelColor(200, (26 + 119) * 2 + 1), QColor(64, 196, 255));
    // The band's bottom edge of 120 is not part of it. Its last window row is (26 + 119) * 2 + 1 =
    // 291, and white must begin at the very next one, 292.
    EXPECT_EQ(shown.pixelColor(200, (26 + 120) * 2), QColor(Qt::white));
    DeleteObject(sky);
    ReleaseTargetDc(dc);
}

// What each widget was asked to paint, as its paint events give it.
class PaintRecorder : public QObject {
  public:
    // An event filter sees an event before the widget does. Qt drops the filter when either object
    // is destroyed, so the two may go in any order.
    explicit PaintRecorder(QWidget* widget) : widget_(widget) { widget->installEventFilter(this); }
    // Grows with each paint until the test resets it, so paints that come in several pieces still
    // add up to one region.
    QRegion painted;
    int paints = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == widget_ && event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
            ++paints;
        }
        // False passes the event on; true would swallow the paint and leave the widget blank.
        return false;
    }

  private:
    QWidget* widget_;
};

// Waits, handling events, until the recorder has seen a paint more than it
// had; false after a long while without one.
bool WaitForPaint(const PaintRecorder& recorder) {
    // Counts from the moment of the call, so a paint that was handled earlier does not satisfy the
    // wait. Call it right after the change, before events are handled, while the paint is still
    // queued.
    const int before = recorder.paints;
    QElapsedTimer waited;
    waited.start();
    while (recorder.paints == before && waited.elapsed() < 20000) {
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    }
    return recorder.paints > before;
}

// A change of the view repaints the pixels that changed, and the buttons
// only where the view under them changed; the window then shows the new
// pixels.
TEST(DeviceWindowRaster, RepaintsOnlyWhatChanged) {
    RasterSurface raster(ClientAreaWidth, ClientAreaHeight);
    HDC dc = CreateTargetDc(&raster);
    RegisterProgramResources(ProgramResourceTable, ProgramResourceTableCount);
    const auto* dialogTemplate = static_cast<const DialogTemplate*>(LoadResource(
        nullptr, FindResourceW(nullptr, MAKEINTRESOURCEW(MainDialogResource), RT_DIALOG)));
    constexpr int Zoom = 2;
    DeviceWindow window(*dialogTemplate, raster, Zoom, DeviceWindowEvents{});
    QWidget* start = window.Control(4002);
    ASSERT_NE(start, nullptr);
    QWidget* clientArea = start->parentWidget();
    PaintRecorder area(clientArea);
    PaintRecorder button(start);
    window.show();
    // The first paint covers everything, so it has to be over before the painted regions are
    // measured.
    ASSERT_TRUE(WaitForPaint(area));

    // A square of the view well away from every control.
    QRegion controls;
    // Only direct children are taken, because their geometry is relative to the client area and
    // can be joined into one region. Hidden controls cover nothing and are left out.
    for (QWidget* control : clientArea->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (control->isVisible()) {
            controls += control->geometry();
        }
    }
    QRect away;
    // Tries squares of 32 by 32 view pixels in steps of 16 and stops both loops at the first that
    // touches no visible control.
    for (int y = 0; y + 32 <= ClientAreaHeight && away.isNull(); y += 16) {
        for (int x = 0; x + 32 <= ClientAreaWidth && away.isNull(); x += 16) {
            const QRect square(x * Zoom, y * Zoom, 32 * Zoom, 32 * Zoom);
            if (!controls.intersects(square)) {
                away = square;
            }
        }
    }
    ASSERT_FALSE(away.isNull());
    // The 3 by 3 patch sits 12 view pixels inside the free square, so even a repaint that is
    // somewhat too large shows up in the region before it touches a button. At zoom 2 it must
    // repaint exactly 6 by 6 window pixels.
    const QRect viewSquare(away.x() / Zoom + 12, away.y() / Zoom + 12, 3, 3);
    HBRUSH red = CreateSolidBrush(RGB(200, 30, 40));
    const RECT square{viewSquare.left(), viewSquare.top(), viewSquare.right() + 1,
                      viewSquare.bottom() + 1};
    FillRect(dc, &square, red);
    // Cleared after the drawing and before the refresh: filling the raster paints nothing on
    // screen by itself, so what is recorded from here on comes from the refresh.
    area.painted = QRegion();
    button.paints = 0;
    window.RefreshClientArea();
    ASSERT_TRUE(WaitForPaint(area));
    EXPECT_EQ(area.painted, QRegion(QRect(viewSquare.topLeft() * Zoom, viewSquare.size() * Zoom)))
        << area.painted.boundingRect().x() << "," << area.painted.boundingRect().y();
    EXPECT_EQ(button.paints, 0);

    HBRUSH green = CreateSolidBrush(RGB(0, 90, 0));
    FillRect(dc, &square, green);
    window.RefreshClientArea();
    // Waiting for this paint keeps it out of the next measurement, which starts by clearing the
    // region.
    ASSERT_TRUE(WaitForPaint(area));

    // Under the middle of the Start button, where nothing of the view shows
    // through, together with the square away from it: only the square is
    // painted, and the button not at all.
    const QRect under = start->geometry();
    const QPoint middle = under.center() / Zoom;
    const RECT insideButton{middle.x() - 2, middle.y() - 2, middle.x() + 2, middle.y() + 2};
    FillRect(dc, &insideButton, red);
    // The distant square changes as well so that there is a paint to wait for. With the change
    // under the button alone nothing would be painted, and WaitForPaint would run into its time
    // limit.
    FillRect(dc, &square, red);
    area.painted = QRegion();
    window.RefreshClientArea();
    ASSERT_TRUE(WaitForPaint(area));
    EXPECT_EQ(area.painted, QRegion(QRect(viewSquare.topLeft() * Zoom, viewSquare.size() * Zoom)));
    EXPECT_EQ(button.paints, 0);
    FillRect(dc, &square, green);
    window.RefreshClientArea();
    ASSERT_TRUE(WaitForPaint(area));

    // Under all of the Start button: the button is painted again over the
    // new view.
    const RECT belowButton{under.left() / Zoom, under.top() / Zoom, under.right() / Zoom + 1,
                           under.bottom() / Zoom + 1};
    // The whole area under the button is filled, including the corners where the view shows
    // through. At zoom 2 the button spans window rows 130 to 169, and 169 / 2 + 1 gives 85, the
    // first view row below it.
    FillRect(dc, &belowButton, red);
    window.RefreshClientArea();
    ASSERT_TRUE(WaitForPaint(button));

    const QImage shown = window.grab().toImage();
    const int top = NavigationBarHeight * Zoom;
    EXPECT_EQ(shown.pixelColor(viewSquare.left() * Zoom, top + viewSquare.top() * Zoom),
              QColor(0, 90, 0));
    EXPECT_EQ(shown.pixelColor(viewSquare.left() * Zoom - 1, top + viewSquare.top() * Zoom),
              QColor(Qt::white));
    // What the window shows after these partial repaints is what a paint of
    // all of it gives, to the last pixel (the button's corners included).
    const QImage onScreen = window.screen()->grabWindow(window.winId()).toImage();
    // One image is read from the screen and shows what the partial repaints left there; the other
    // comes from grab(), which paints the whole window anew. Both are brought to the same format
    // first, so that only colours are compared.
    EXPECT_EQ(onScreen.convertToFormat(QImage::Format_RGB32),
              shown.convertToFormat(QImage::Format_RGB32));
    DeleteObject(green);
    DeleteObject(red);
    ReleaseTargetDc(dc);
}

// The hidden panel of the received text lays nothing out until it is shown;
// its text is there all the same.
TEST(DeviceWindowControls, AHiddenEditGetsItsTextWhenShown) {
    RasterSurface raster(ClientAreaWidth, ClientAreaHeight);
    RegisterProgramResources(ProgramResourceTable, ProgramResourceTableCount);
    const auto* dialogTemplate = static_cast<const DialogTemplate*>(LoadResource(
        nullptr, FindResourceW(nullptr, MAKEINTRESOURCEW(MainDialogResource), RT_DIALOG)));
    DeviceWindow window(*dialogTemplate, raster, 1, DeviceWindowEvents{});
    window.show();
    auto* panel = qobject_cast<QLineEdit*>(window.Control(4001));
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(panel->isHidden());
    const QString templateText = panel->text();
    EXPECT_TRUE(window.SetControlText(4001, QStringLiteral("$GPGGA,123519,4807.038")));
    // While the panel is hidden the widget itself keeps its old text, and the new one is available
    // from ControlText. Code that wants the current text must therefore ask the window and not the
    // widget.
    EXPECT_EQ(panel->text(), templateText);
    EXPECT_EQ(window.ControlText(4001), QStringLiteral("$GPGGA,123519,4807.038"));
    // As the backend sets it, in the platform's wide characters.
    EXPECT_TRUE(window.SetControlText(4001, L"$GPGGA,123519,4807.038,N"));
    EXPECT_EQ(panel->text(), templateText);
    EXPECT_EQ(window.ControlText(4001), QStringLiteral("$GPGGA,123519,4807.038,N"));
    panel->show();
    // Showing the panel puts in the latest of the texts set while it was hidden, and it does so
    // before show() returns. From then on a new text reaches the widget at once.
    EXPECT_EQ(panel->text(), QStringLiteral("$GPGGA,123519,4807.038,N"));
    EXPECT_TRUE(window.SetControlText(4001, QStringLiteral("$GPGGA,2")));
    EXPECT_EQ(panel->text(), QStringLiteral("$GPGGA,2"));
    EXPECT_EQ(window.ControlText(4001), QStringLiteral("$GPGGA,2"));
}

TEST_F(QtBackendTest, AnotherStartFindsTheRunningCopyAndRaisesIt) {
    // A second backend in the same process plays the part of another start of the program. It is
    // not made the platform's backend, so the dialog keeps running on the fixture's one.
    QtBackend newStart("/proc/self/exe");
    EXPECT_EQ(newStart.FindWindow(MainWindowClass, nullptr), nullptr)
        << "found a copy before one runs";

    QWidget elsewhere;
    HWND found = nullptr;
    BOOL raised = FALSE;
    const INT_PTR result = Run([&](HWND dialog, UINT message, WPARAM, LPARAM) {
        if (message == WM_SHOWWINDOW) {
            elsewhere.show();
            // Another window takes the activation first; otherwise the running window might be
            // active already, and raising it would prove nothing.
            elsewhere.activateWindow();
            PostMessageW(dialog, WM_APP_TEST, 0, 0);
        } else if (message == WM_APP_TEST) {
            found = newStart.FindWindow(MainWindowClass, nullptr);
            // The handle is passed with its lowest bit set, and the call must still find the
            // running copy and succeed.
            raised = newStart.SetForegroundWindow(
                reinterpret_cast<HWND>(reinterpret_cast<std::uintptr_t>(found) | 1u));
            // Activation comes later, through the window system, so it is polled for. The timer
            // belongs to the window and goes away with it. If the window is never raised, the
            // watchdog ends the dialog with -2 and the check for 3 fails.
            auto* poll = new QTimer(backend->Window());
            QObject::connect(poll, &QTimer::timeout, [this, dialog] {
                if (QApplication::activeWindow() == backend->Window()) {
                    EndDialog(dialog, 3);
                }
            });
            poll->start(10);
        }
        return FALSE;
    });
    EXPECT_NE(found, nullptr);
    EXPECT_TRUE(raised);
    EXPECT_EQ(result, 3) << "the running window was not raised";
    EXPECT_EQ(newStart.FindWindow(MainWindowClass, nullptr), nullptr)
        << "the socket outlived the dialog";
}

TEST_F(QtBackendTest, AnotherUserCannotReachTheRunningCopy) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    const std::string path = InstanceSocketPath(MainWindowClass).toStdString();
    int reached = -1;
    Run([&](HWND dialog, UINT message, WPARAM, LPARAM) {
        if (message != WM_SHOWWINDOW) {
            return FALSE;
        }
        // The owner reaches the socket; the same connection as "nobody" fails.
        const pid_t child = fork();
        if (child == 0) {
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
            const auto* target = reinterpret_cast<sockaddr*>(&address);
            // The first attempt, still as the owner, proves that the socket is there and
            // listening. Without it a missing socket would also refuse "nobody", and the test
            // would pass for the wrong reason.
            if (connect(socket(AF_UNIX, SOCK_STREAM, 0), target, sizeof address) != 0) {
                _exit(3);
            }
            // The group is changed first, because after setuid the process no longer has the right
            // to change it.
            if (setgid(65534) != 0 || setuid(65534) != 0) {
                _exit(2);
            }
            // _exit ends the child without running the destructors and exit handlers copied from
            // the parent, which could remove the test's directory or disturb the window connection
            // they share.
            _exit(connect(socket(AF_UNIX, SOCK_STREAM, 0), target, sizeof address) == 0 ? 1 : 0);
        }
        int status = 0;
        waitpid(child, &status, 0);
        // 0 means refused as wanted, 2 that the child could not change its user, and -1 that it
        // did not exit normally.
        reached = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        EndDialog(dialog, 0);
        return FALSE;
    });
    EXPECT_EQ(reached, 0) << "1: another user connected; 3: the owner could not";
}

TEST(InstanceSocket, LivesInAPrivateDirectory) {
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    ASSERT_NE(runtime, nullptr);
    EXPECT_EQ(InstanceSocketPath(L"Quillet_Class").toStdString(),
              std::string(runtime) + "/tarnwheel-Quillet_Class");
    // The class name becomes part of a file name, so one with a path in it must be refused, or the
    // socket could land outside the directory. An empty path is the answer for a refused name.
    EXPECT_TRUE(InstanceSocketPath(L"../other").isEmpty());
    EXPECT_TRUE(InstanceSocketPath(L"").isEmpty());

    // Without a runtime directory: /tmp/tarnwheel-<uid>, owner-only, and
    // refused when others may enter it.
    const std::string saved = runtime;
    unsetenv("XDG_RUNTIME_DIR");
    const std::string fallback = "/tmp/tarnwheel-" + std::to_string(geteuid());
    EXPECT_EQ(InstanceSocketPath(L"Quillet_Class").toStdString(),
              fallback + "/tarnwheel-Quillet_Class");
    struct stat info {};
    // lstat does not follow links, so a symbolic link to a directory would fail the S_ISDIR check.
    // The directory exists by now because the call above has to provide it.
    ASSERT_EQ(lstat(fallback.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    // Others may enter it: the user's cache directory serves instead.
    char cache[] = "/tmp/tarnwheel-cache-XXXXXX";
    ASSERT_NE(mkdtemp(cache), nullptr);
    setenv("XDG_CACHE_HOME", cache, 1);
    chmod(fallback.c_str(), 0755);
    EXPECT_EQ(InstanceSocketPath(L"Quillet_Class").toStdString(),
              std::string(cache) + "/tarnwheel-runtime/tarnwheel-Quillet_Class");
    // Back to owner-only, since this directory is not a temporary one: later starts by the same
    // user would otherwise pass it over.
    chmod(fallback.c_str(), 0700);
    unsetenv("XDG_CACHE_HOME");
    std::filesystem::remove_all(cache);
    setenv("XDG_RUNTIME_DIR", saved.c_str(), 1);
}

// Another local user made /tmp/tarnwheel-<uid> first, mode 700, their own:
// it is passed over (and that said), never leaving the program unguarded.
// Played as "nobody" against a directory of root's.
TEST(InstanceSocket, PassesOverADirectoryAnotherUserMadeFirst) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "needs root to act as another user";
    }
    constexpr uid_t Nobody = 65534;
    const std::string squatted = "/tmp/tarnwheel-" + std::to_string(Nobody);
    // Clears what an earlier run may have left, as mkdir fails on an existing directory.
    std::filesystem::remove_all(squatted);
    ASSERT_EQ(mkdir(squatted.c_str(), 0700), 0);
    char home[] = "/tmp/tarnwheel-home-XXXXXX";
    ASSERT_NE(mkdtemp(home), nullptr);
    // The child runs as "nobody" and has to create .cache in this home, which root's own directory
    // of mode 700 would not allow.
    ASSERT_EQ(chown(home, Nobody, Nobody), 0);
    int output[2];
    ASSERT_EQ(pipe(output), 0);
    const pid_t child = fork();
    if (child == 0) {
        // The warning on standard error and the path printed below share one pipe, so the parent
        // reads them in the order in which they were written.
        dup2(output[1], STDERR_FILENO);
        if (setgid(Nobody) != 0 || setuid(Nobody) != 0) {
            _exit(2);
        }
        unsetenv("XDG_RUNTIME_DIR");
        // With both variables gone, the cache directory has to be derived from HOME, which points
        // into the test's own directory.
        unsetenv("XDG_CACHE_HOME");
        setenv("HOME", home, 1);
        const std::string path = InstanceSocketPath(L"Quillet_Class").toStdString();
        // dprintf writes straight to the descriptor. Text left in a stdio buffer would be lost,
        // since _exit does not flush it.
        dprintf(output[1], "path %s\n", path.c_str());
        _exit(0);
    }
    // The parent's copy of the write end must be closed, or read below would never see the end of
    // the data and the loop would hang.
    close(output[1]);
    std::string said;
    char buffer[512];
    ssize_t got = 0;
    // The pipe is emptied before waitpid, because a child blocked on a full pipe would never exit.
    while ((got = read(output[0], buffer, sizeof buffer)) > 0) {
        said.append(buffer, static_cast<std::size_t>(got));
    }
    close(output[0]);
    int status = 0;
    waitpid(child, &status, 0);
    // Both directories are removed before the final checks, since a failing ASSERT leaves the test
    // at once.
    std::filesystem::remove_all(squatted);
    std::filesystem::remove_all(home);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << said;
    EXPECT_EQ(said, "tarnwheel: " + squatted +
                        " is not a directory of this user's alone; the single-instance socket "
                        "goes elsewhere\npath " +
                        std::string(home) + "/.cache/tarnwheel-runtime/tarnwheel-Quillet_Class\n");
}

} // namespace
