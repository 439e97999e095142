#pragma once
// The system buttons of a dialog's title bar ("closebtn", "maxbtn", "restorebtn",
// "minbtn", "menubtn"), shared by the about and settings windows.
#include "ui/UIWindow.h"

struct DialogTitleBar {
    CControlUI* close = nullptr;
    CControlUI* max = nullptr;
    CControlUI* restore = nullptr;
    CControlUI* min = nullptr;
    CControlUI* menu = nullptr;

    // Looks the buttons up once the window's layout is there.
    void Find(CPaintManagerUI& pm);
    // A click on "minbtn", "maxbtn" or "restorebtn" becomes the window's system command;
    // false for any other sender.
    bool RunSizeCommand(WindowImplBase& window, const CControlUI* sender) const;
    // Any system command but close, as the window base runs it; a change of the maximised
    // state shows "restorebtn" instead of "maxbtn" or the reverse.
    LRESULT RunSysCommand(WindowImplBase& window, WPARAM command, LPARAM lParam,
                          bool& handled) const;
};
