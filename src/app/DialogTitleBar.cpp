/*
 * Finds a dialog's title-bar buttons by name and turns clicks on the size buttons into system
 * commands. When the maximised state changes, it swaps the maximise and restore buttons.
 */
#include "app/DialogTitleBar.h"

void DialogTitleBar::Find(CPaintManagerUI& pm) {
    // Any button the layout lacks stays null.
    close = pm.FindControl("closebtn");
    max = pm.FindControl("maxbtn");
    restore = pm.FindControl("restorebtn");
    min = pm.FindControl("minbtn");
    menu = pm.FindControl("menubtn");
}

bool DialogTitleBar::RunSizeCommand(WindowImplBase& window, const CControlUI* sender) const {
    WPARAM command = 0;
    // Tested first, because a missing button is null and would otherwise match a null sender.
    if (sender == nullptr) return false;
    if (sender == min)
        command = SysCmd::Minimize;
    else if (sender == max)
        command = SysCmd::Maximize;
    else if (sender == restore)
        command = SysCmd::Restore;
    else
        return false;
    window.SendMessage(Msg::SysCommand, command, 0);
    return true;
}

LRESULT DialogTitleBar::RunSysCommand(WindowImplBase& window, WPARAM command, LPARAM lParam,
                                      bool& handled) const {
    // The state is read before and after the base handler, so the buttons flip only when the
    // command really changed it. A restore of a window that was not maximised leaves them alone.
    const bool wasMaximised = window.IsMaximized();
    const LRESULT result = window.WindowImplBase::OnSysCommand(command, lParam, handled);
    const bool maximised = window.IsMaximized();
    if (maximised != wasMaximised) {
        if (max != nullptr) max->SetVisible(!maximised);
        if (restore != nullptr) restore->SetVisible(maximised);
    }
    return result;
}
