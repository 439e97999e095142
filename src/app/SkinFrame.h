#pragma once
// The skin window: drops down from the main window's "skinbtn" and offers the skin's
// background pictures, plain colours, a picture file of the user's own and the default
// picture. A choice goes out as the skin-changed event; it never touches the main window.
#include <string>

#include "app/SkinChanged.h"
#include "ui/UIWindow.h"

class CSkinFrame : public WindowImplBase {
public:
    std::string GetWindowClassName() const override { return "UISkinFrame"; }
    std::string GetSkinFile() override { return "skin.xml"; }
    void OnClick(TNotifyUI& msg) override;
    LRESULT HandleCustomMessage(std::uint32_t msg, WPARAM wParam, LPARAM lParam,
                                bool& handled) override;

    // Makes the window with its top-right corner at `anchor` (screen coordinates, the
    // bottom-right corner of the button it drops down from). False when it cannot.
    bool Open(WindowHandle owner, UIPoint anchor);

private:
    void ShowPage(int page);
    void ChooseCustomPicture();
};

// The filter of the custom picture's open dialog.
inline constexpr const char* kSkinPictureFilter = "PNG (*.png)";
