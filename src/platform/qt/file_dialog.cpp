/*
 * Fills a Windows-style open-file record from a Qt dialog. RunOpenFileDialog reads title, filters
 * and start directory from the record, with NameFiltersOf and InitialDirectory translating them,
 * runs the dialog and writes the chosen path back. The record's file buffer is written only after
 * every check has passed, so a refusal leaves it as it was.
 */
#include "platform/qt/file_dialog.h"

#include "platform/win_crt.h"

#include <QFile>
#include <QFileDialog>

#include <cwchar>

namespace {

constexpr int MaxFilterPairs = 32;

QString InitialDirectory(const OPENFILENAMEW& record, const std::string& defaultDirectory) {
    if (record.lpstrInitialDir != nullptr && record.lpstrInitialDir[0] != L'\0') {
        char directory[4096];
        // A directory that does not convert, like an empty one, leads to the default.
        if (PosixPathFromPlatform(record.lpstrInitialDir, directory, sizeof directory)) {
            return QFile::decodeName(directory);
        }
    }
    return QFile::decodeName(defaultDirectory.c_str());
}

} // namespace

QStringList NameFiltersOf(const wchar_t* filter) {
    QStringList filters;
    const wchar_t* next = filter;
    // Each string ends with a null and the next starts right after it: "Route\0B*.txt;C*.txt\0\0"
    // gives the one filter "Route (B*.txt C*.txt)".
    while (next != nullptr && next[0] != L'\0' && filters.size() < MaxFilterPairs) {
        const QString description = QString::fromWCharArray(next);
        next += std::wcslen(next) + 1;
        if (next[0] == L'\0') {
            break; // a description without patterns ends the list
        }
        QString patterns = QString::fromWCharArray(next);
        next += std::wcslen(next) + 1;
        patterns.replace(QLatin1Char(';'), QLatin1Char(' '));
        filters.append(description + QStringLiteral(" (") + patterns + QLatin1Char(')'));
    }
    return filters;
}

BOOL RunOpenFileDialog(QWidget* owner, OPENFILENAMEW* record, const std::string& defaultDirectory) {
    if (record->lpstrFile == nullptr || record->nMaxFile == 0) {
        return FALSE;
    }
    QFileDialog dialog(owner);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setWindowTitle(record->lpstrTitle != nullptr
                              ? QString::fromWCharArray(record->lpstrTitle)
                              : QStringLiteral("Open"));
    const QStringList filters = NameFiltersOf(record->lpstrFilter);
    if (!filters.isEmpty()) {
        dialog.setNameFilters(filters);
        // The record counts filters from 1: 2 selects filters[1], while 0 becomes -1 and selects
        // nothing.
        const int chosen = static_cast<int>(record->nFilterIndex) - 1;
        if (chosen >= 0 && chosen < filters.size()) {
            dialog.selectNameFilter(filters[chosen]);
        }
    }
    dialog.setDirectory(InitialDirectory(*record, defaultDirectory));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
        return FALSE;
    }
    const QByteArray path = QFile::encodeName(dialog.selectedFiles().first());
    wchar_t platformPath[4096];
    // nMaxFile has to cover the terminating null too, so a path of 259 characters needs 260.
    if (!PlatformPathFromPosix(path.constData(), platformPath, 4096) ||
        std::wcslen(platformPath) + 1 > record->nMaxFile) {
        return FALSE;
    }
    std::wmemcpy(record->lpstrFile, platformPath, std::wcslen(platformPath) + 1);
    return TRUE;
}
