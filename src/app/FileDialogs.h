#pragma once
// The desktop's file dialogs for import and export, with a seam for tests.
#include <functional>
#include <string>
#include <string_view>

enum class FileDialogKind { Open, Save };

// A path the user chose; empty when the dialog was cancelled. `filter` is written as
// "Macro Files(*.mac)". A save dialog adds the filter's extension to a name without one.
std::string AskFileName(FileDialogKind kind, std::string_view filter);

// Tests answer the dialogs through a script instead of a window; an empty script
// restores the dialogs.
using FileDialogScript = std::function<std::string(FileDialogKind, std::string_view filter)>;
void SetFileDialogScript(FileDialogScript script);
