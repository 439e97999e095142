// The skin window.
#include "app/SkinFrame.h"

#include "app/FileDialogs.h"
#include "app/MainWndRouting.h"
#include "ui/UILib.h"
#include "ui/UIOption.h"

namespace {

constexpr int kPicturePage = 0;
constexpr int kColourPage = 1;

}  // namespace

bool CSkinFrame::Open(WindowHandle owner, UIPoint anchor) {
    // Returns without moving or showing anything when the window cannot be made.
    if (!Create(owner, "skinframe", UIStyle::Popup | UIStyle::ClipSiblings | UIStyle::ClipChildren,
                UIStyle::ExToolWindow | UIStyle::ExTopMost))
        return false;
    const UIRect own = GetWindowRect();
    // Shifting left by the window's width puts its top-right corner on the anchor: an anchor at x
    // 800 with a 300-wide window gives a left edge of 500.
    MoveWindow(anchor.x - own.Width(), anchor.y);
    // Activated, so that the keyboard reaches it and leaving it closes it.
    ShowWindow(true, true);
    return true;
}

void CSkinFrame::OnClick(TNotifyUI& msg) {
    const std::string& name = msg.sender->GetName();
    if (EqualsNoCase(name, "closebtn")) {
        Close(0);
    } else if (EqualsNoCase(name, "skin_image_btn")) {
        // A picture button's user data is taken as the picture name and stored as given.
        const SkinChangedParam param{false, 0, msg.sender->GetUserData()};
        CSkinChangedSource::Instance().Broadcast(param);
        WriteSkinChoice(param, false);  // a failed write leaves the shown background
    } else if (EqualsNoCase(name, "skin_color_btn")) {
        // A colour button offers its own background colour.
        const SkinChangedParam param{true, msg.sender->GetBkColor(), {}};
        CSkinChangedSource::Instance().Broadcast(param);
        WriteSkinChoice(param, false);
    } else if (EqualsNoCase(name, "skin_color")) {
        ShowPage(kColourPage);
    } else if (EqualsNoCase(name, "skin_image")) {
        ShowPage(kPicturePage);
    } else if (EqualsNoCase(name, "skin_reset")) {
        const SkinChangedParam param{false, 0, kDefaultBackground};
        CSkinChangedSource::Instance().Broadcast(param);
        // Reset stores FLAGS 0, which ReadSkinChoice reads as no choice, so the next start shows
        // the default as well.
        WriteSkinChoice(param, true);
    } else if (EqualsNoCase(name, "skin_Custom")) {
        ChooseCustomPicture();
    }
}

void CSkinFrame::ShowPage(int page) {
    // A missing tab or button is skipped rather than failing.
    if (auto* tab = dynamic_cast<CTabLayoutUI*>(GetPaintManager().FindControl("skin_tab")))
        tab->SelectItem(page);
    // The page's button shows as chosen, to the eye and to a screen reader.
    const char* button = page == kColourPage ? "skin_color" : "skin_image";
    if (auto* option = dynamic_cast<COptionUI*>(GetPaintManager().FindControl(button)))
        option->Selected(true, false);
}

void CSkinFrame::ChooseCustomPicture() {
    const std::string path = AskFileName(FileDialogKind::Open, kSkinPictureFilter);
    // An empty path means the dialog was cancelled; nothing is broadcast or stored.
    if (path.empty()) return;
    // The full path is stored; at a later start ReadSkinChoice drops it if the file has gone.
    const SkinChangedParam param{false, 0, path};
    CSkinChangedSource::Instance().Broadcast(param);
    WriteSkinChoice(param, false);
}

// Leaving the window closes it, as a drop-down does.
LRESULT CSkinFrame::HandleCustomMessage(std::uint32_t msg, WPARAM wParam, LPARAM, bool& handled) {
    // Left unhandled so the base window still processes every message, this one included.
    handled = false;
    // Activate with wParam 0 is the window losing activation; IsCreated limits the close to a
    // window that still exists.
    if (msg == Msg::Activate && wParam == 0 && IsCreated()) Close(0);
    return 0;
}
