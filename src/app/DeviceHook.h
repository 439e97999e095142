#pragma once
// The keyboard and mouse hooks of the main window: while a macro is recorded or a key is
// captured for a key assignment, every keystroke (and, for macros, every mouse button)
// goes to the window as the registered message of the capture's mode, with the message
// code in wParam and the address of the record in lParam. The record lives only during
// that synchronous call.
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>

#include "platform/InputCapture.h"
#include "platform/WindowMessages.h"

// The registered message names.
namespace HookMessageName {
inline constexpr std::string_view KeySingleKey = "WM_HOOK_KEY_SINGLEKEY_MSG";
inline constexpr std::string_view KeyHitKey = "WM_HOOK_KEY_HITKEY_MSG";
inline constexpr std::string_view KeyMacro = "WM_HOOK_KEY_KBMACRO_MSG";
inline constexpr std::string_view KeyMacroPrevious = "WM_HOOK_KEY_KBMACROPREVIOUS_MSG";
inline constexpr std::string_view KeyMacroLater = "WM_HOOK_KEY_KBMACROLATER_MSG";
inline constexpr std::string_view KeyMacroSingle = "WM_HOOK_KEY_KBMACROSINGLE_MSG";
inline constexpr std::string_view MouseSingleKey = "WM_HOOK_MOU_SINGLEKEY_MSG";
inline constexpr std::string_view MouseHitKey = "WM_HOOK_MOU_HITKEY_MSG";
inline constexpr std::string_view MouseMacro = "WM_HOOK_MOU_KBMACRO_MSG";
inline constexpr std::string_view ClickMacro = "WM_HOOK_KEY_MSMACRO_MSG";
inline constexpr std::string_view ClickMacroPrevious = "WM_HOOK_KEY_MSMACROPREVIOUS_MSG";
inline constexpr std::string_view ClickMacroLater = "WM_HOOK_KEY_MSMACROLATER_MSG";
inline constexpr std::string_view ClickMacroSingle = "WM_HOOK_KEY_MSMACROSINGLE_MSG";
}  // namespace HookMessageName

// The name of the message keystrokes arrive with in `mode`; nothing for None and for any
// number that is not a mode.
std::optional<std::string_view> KeyHookMessageName(HookMode mode);
// The name of the message mouse buttons arrive with in `mode`: only the four macro modes.
std::optional<std::string_view> MouseHookMessageName(HookMode mode);

class CDeviceHook {
public:
    // The backends the environment and the Qt platform pick (or the tests' factories).
    CDeviceHook();
    CDeviceHook(std::unique_ptr<IKeyCaptureBackend> keys,
                std::unique_ptr<IMouseCaptureSource> mouse);
    ~CDeviceHook();  // removes the hooks
    CDeviceHook(const CDeviceHook&) = delete;
    CDeviceHook& operator=(const CDeviceHook&) = delete;

    // UI thread. Removes our keyboard hook if installed; with `ownHook` starts the
    // keyboard capture (false when it cannot start: nothing else changes then); with
    // `libraryHook` starts the mouse source; then keeps `mode` and `target`.
    bool InstallInputHook(HookMode mode, WindowHandle target, bool ownHook, bool libraryHook);
    // Stops the keyboard capture and the mouse source; the mode stays.
    void RemoveInputHook();

    bool IsInstalled() const;  // the keyboard capture runs
    HookMode Mode() const { return m_mode; }
    WindowHandle Target() const { return m_target; }
    // Which keyboard capture runs, or ran last, or would be tried first.
    std::string_view CaptureBackendName() const { return m_keys->Name(); }

private:
    bool OnKey(const KeyStroke& stroke);
    void OnClick(const MouseClick& click);

    std::unique_ptr<IKeyCaptureBackend> m_keys;
    std::unique_ptr<IMouseCaptureSource> m_mouse;
    CKeyRecordBuilder m_records;
    HookMode m_mode = HookMode::None;
    WindowHandle m_target = kNoWindow;
};
