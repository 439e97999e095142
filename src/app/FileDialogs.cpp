/*
 * Shows the toolkit's open or save dialog for a filter string, or asks the installed script
 * instead, in which case no window opens. A save name chosen without a suffix gets the filter's
 * extension appended.
 */
#include "app/FileDialogs.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QString>

namespace {

// A function-local static, so the script exists on first use.
FileDialogScript& Script() {
    static FileDialogScript script;
    return script;
}

// "Macro Files(*.mac)" gives "mac"; empty when the filter names no single extension.
QString FilterExtension(const QString& filter) {
    // Uses the last "*." and the last ')'. For "Macro Files(*.mac)", dot is 12 and close is 17, so
    // mid(14, 3) gives "mac".
    const qsizetype dot = filter.lastIndexOf("*.");
    const qsizetype close = filter.lastIndexOf(')');
    if (dot < 0 || close < dot) return {};
    const QString extension = filter.mid(dot + 2, close - dot - 2);
    // "(*.*)" gives "*", which is rejected, so no extension is added.
    return extension.contains('*') || extension.contains(' ') ? QString() : extension;
}

}  // namespace

std::string AskFileName(FileDialogKind kind, std::string_view filter) {
    // A set script answers every call, for both kinds.
    if (Script()) return Script()(kind, filter);
    const QString qtFilter =
        QString::fromUtf8(filter.data(), static_cast<qsizetype>(filter.size()));
    QString path;
    switch (kind) {
        case FileDialogKind::Open:
            path = QFileDialog::getOpenFileName(nullptr, {}, {}, qtFilter);
            break;
        case FileDialogKind::Save: {
            path = QFileDialog::getSaveFileName(nullptr, {}, {}, qtFilter);
            const QString extension = FilterExtension(qtFilter);
            // For example, "macros" becomes "macros.mac", while "a.txt" keeps its own suffix; a
            // cancelled dialog stays empty.
            if (!path.isEmpty() && !extension.isEmpty() && QFileInfo(path).suffix().isEmpty())
                path += '.' + extension;
            break;
        }
    }
    return path.toStdString();
}

void SetFileDialogScript(FileDialogScript script) {
    Script() = std::move(script);
}
