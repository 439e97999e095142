#pragma once
// The about window (the program's version, a link to the maker's home page) and the
// home page setting that the main window's "net_btn" opens as well.
#include <string>

#include "app/DialogTitleBar.h"
#include "ui/UIWindow.h"

// The settings-file key of the maker's home page, and the address used when it is
// missing or is not a web address.
inline constexpr const char* kHomePageKey = "HOMEPAGE";
inline constexpr const char* kDefaultHomePage = "https://www.tolmi.com/";

// The home page from the settings file (section "General"): only an http or https
// address is taken, so a changed file cannot make the program open a local file or
// start a program.
std::string MakerHomePage();
// Opens it with the desktop's URL handler; false when nothing handles it.
bool OpenMakerHomePage();

class CAboutWnd : public WindowImplBase {
public:
    std::string GetWindowClassName() const override { return "AboutWnd"; }
    std::string GetSkinFile() override { return "AboutWnd.xml"; }
    void InitWindow() override;
    void OnClick(TNotifyUI& msg) override;
    LRESULT OnSysCommand(WPARAM command, LPARAM lParam, bool& handled) override;
    LRESULT HandleCustomMessage(std::uint32_t msg, WPARAM wParam, LPARAM lParam,
                                bool& handled) override;

private:
    void ShowVersion();

    DialogTitleBar m_titleBar;
};
