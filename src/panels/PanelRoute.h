#pragma once
// How the main window hands a notification to a feature panel of the current device.
// A panel (or a device object, for what only its kind knows) implements IRoutedPanel;
// the main window looks for the first control of the current device's page, the page
// itself first, that serves the panel kind the routing row names. A page without such
// a control makes the row do nothing.
#include <cstdint>
#include <string>
#include <string_view>

#include "model/LightRecord.h"
#include "ui/UIDefs.h"

struct MenuCmd;

// Route types beside the notification types: the macro editor learns whether a
// recording runs (number 1) or not (0); the profile panel's apply timer fired.
inline constexpr std::string_view kRecordingRouteType = "recording";
inline constexpr std::string_view kProfileTimerRouteType = "timer";
// The lighting panels learn how many selector entries are visible (number).
inline constexpr std::string_view kVisibleEntriesRouteType = "visibleentries";
// A lighting panel's device was given the shared lighting: the panel shows it again.
inline constexpr std::string_view kLightingSharedRouteType = "lightingshared";
// A key or mouse event caught while a panel captures input; the route's name is the
// message name of the capture mode ("WM_HOOK_KEY_KBMACRO_MSG", ...).
inline constexpr std::string_view kCapturedKeyRouteType = "capturedkey";
inline constexpr std::string_view kCapturedMouseRouteType = "capturedmouse";

// A captured keystroke, copied from the capture layer's record.
struct CapturedKey {
    std::uint32_t message = 0;   // 0x0100 key down, 0x0101 key up, 0x0104/0x0105 with Alt held
    std::uint32_t scanCode = 0;  // set-1 scan code
    bool extended = false;
    std::uint32_t virtualKey = 0;
};
// A captured mouse button event.
struct CapturedMouse {
    std::uint32_t message = 0;  // 0x0201 left down ... 0x020C extra button up
    UIPoint point;              // on the screen
    int extraButton = 0;        // 1 back, 2 forward; 0 for the other buttons
};

// What input capture is for: the key of a key assignment, or a macro recording that
// appends, inserts before or after the selected step, or replaces it.
enum class CaptureFor {
    KeyAssignment,
    MacroAppend,
    MacroInsertBefore,
    MacroInsertAfter,
    MacroReplace
};

// What a panel may ask of the window that hosts it; every call runs on the UI thread.
class IPanelHost {
public:
    virtual ~IPanelHost() = default;
    // Keys (and for macros mouse buttons) reach the current device's panels as captured
    // routes until StopInputCapture; for macros the device selector and the profile panel
    // are disabled meanwhile. False when no capture could be started.
    virtual bool StartInputCapture(CaptureFor purpose) = 0;
    virtual void StopInputCapture() = 0;
    // A message box showing the language text `textKey`: with OK and Cancel, true when OK
    // was pressed; or with OK only.
    virtual bool Confirm(std::string_view textKey) = 0;
    virtual void Tell(std::string_view textKey) = 0;
    // Tell with a number put into the text where it says %d.
    virtual void TellNumber(std::string_view textKey, int number) = 0;
    // File dialogs with a filter such as "Macro Files(*.mac)"; empty when cancelled.
    virtual std::string AskOpenFile(std::string_view filter) = 0;
    virtual std::string AskSaveFile(std::string_view filter) = 0;
    // Every open device of the lighting kinds takes `record`, its mode replaced by the
    // kind's mode of common lighting type `commonType`, and the shared effect drives
    // their lighting until a device's own lighting changes. Hosts without devices ignore it.
    virtual void ShareLighting(const LightRecord& /*record*/, int /*commonType*/) {}
};

enum class PanelKind {
    Profile,         // profile list and operations
    KeyAssignment,   // key functions
    Macro,           // macro editor and recorder
    Shoot,           // recoil tables
    Lighting,        // lighting modes and colours
    HeadsetEq,       // headset equaliser presets
    HeadsetAudio,    // headset voice, microphone and surround
    DpiPointer,      // DPI stages, report rate, pointer settings
    KeyboardSystem,  // repeat rate and delay, lock switches
    DevicePage,      // what only the device kind does: page tabs, custom key paint, key-light ends
};

// One routed notification. `number` is the number at the end of a numbered name, or
// the row's own argument (a function tab's page, a lighting direction); -1 for none.
struct PanelRoute {
    std::string_view type;  // "click", "selectchanged", ...; "menucommand" for menu items
    std::string_view name;  // the sender's or the menu item's name
    int number = -1;
    TNotifyUI* notify = nullptr;           // the notification; null for menu commands
    const MenuCmd* menu = nullptr;         // the menu item; null for notifications
    IPanelHost* host = nullptr;            // the main window; null where nothing hosts the panel
    const CapturedKey* key = nullptr;      // for kCapturedKeyRouteType
    const CapturedMouse* mouse = nullptr;  // for kCapturedMouseRouteType
};

class IRoutedPanel {
public:
    virtual ~IRoutedPanel() = default;
    virtual bool ServesPanel(PanelKind kind) const = 0;
    virtual void OnPanelRoute(PanelKind kind, const PanelRoute& route) = 0;
};
