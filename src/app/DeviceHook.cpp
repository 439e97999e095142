/*
 * Maps each capture mode to the registered message names for keystrokes and mouse buttons, and
 * runs the two capture backends for the main window. InstallInputHook stops any running keyboard
 * capture, resets the record builder, starts the keyboard capture with OnKey and optionally the
 * mouse source with OnClick, and then stores the mode and target that both callbacks read on every
 * event. OnKey turns strokes into records through m_records and sends them synchronously. OnClick
 * does the same for clicks, but only in the four macro modes. RemoveInputHook stops both, and the
 * destructor calls it.
 */
#include "app/DeviceHook.h"

std::optional<std::string_view> KeyHookMessageName(HookMode mode) {
    switch (mode) {
        case HookMode::None:
            return std::nullopt;
        case HookMode::SingleKey:
            return HookMessageName::KeySingleKey;
        case HookMode::HitKey:
            return HookMessageName::KeyHitKey;
        case HookMode::MacroAppend:
            return HookMessageName::KeyMacro;
        case HookMode::MacroInsertBefore:
            return HookMessageName::KeyMacroPrevious;
        case HookMode::MacroInsertAfter:
            return HookMessageName::KeyMacroLater;
        case HookMode::MacroReplace:
            return HookMessageName::KeyMacroSingle;
        case HookMode::MouseSingleKey:
            return HookMessageName::MouseSingleKey;
        case HookMode::MouseHitKey:
            return HookMessageName::MouseHitKey;
        case HookMode::MouseMacro:
            return HookMessageName::MouseMacro;
    }
    // The switch has no default, so a value outside the enumerators, for example one cast from an
    // int, falls through to here.
    return std::nullopt;
}

std::optional<std::string_view> MouseHookMessageName(HookMode mode) {
    switch (mode) {
        case HookMode::MacroAppend:
            return HookMessageName::ClickMacro;
        case HookMode::MacroInsertBefore:
            return HookMessageName::ClickMacroPrevious;
        case HookMode::MacroInsertAfter:
            return HookMessageName::ClickMacroLater;
        case HookMode::MacroReplace:
            return HookMessageName::ClickMacroSingle;
        // The Mouse* modes give nothing here; their keystroke names come only from
        // KeyHookMessageName.
        case HookMode::None:
        case HookMode::SingleKey:
        case HookMode::HitKey:
        case HookMode::MouseSingleKey:
        case HookMode::MouseHitKey:
        case HookMode::MouseMacro:
            return std::nullopt;
    }
    return std::nullopt;
}

CDeviceHook::CDeviceHook() : CDeviceHook(MakeKeyCapture(), MakeMouseCapture()) {}

CDeviceHook::CDeviceHook(std::unique_ptr<IKeyCaptureBackend> keys,
                         std::unique_ptr<IMouseCaptureSource> mouse)
    : m_keys(std::move(keys)), m_mouse(std::move(mouse)) {}

CDeviceHook::~CDeviceHook() {
    RemoveInputHook();
}

bool CDeviceHook::InstallInputHook(HookMode mode, WindowHandle target, bool ownHook,
                                   bool libraryHook) {
    // Stopping first makes a second install replace the running keyboard capture rather than add
    // one. A mouse source started by an earlier install is left as it is.
    if (m_keys->IsRunning()) m_keys->Stop();
    if (ownHook) {
        // Modifiers held before the capture are not known to be held.
        m_records.Reset();
        // On a failed start this returns before mode and target change, so the old ones stay while
        // the earlier keyboard capture remains stopped.
        if (!m_keys->Start([this](const KeyStroke& stroke) { return OnKey(stroke); })) return false;
    }
    if (libraryHook) m_mouse->Start([this](const MouseClick& click) { OnClick(click); });
    // Mode and target are stored only after both captures have started.
    m_target = target;
    m_mode = mode;
    return true;
}

void CDeviceHook::RemoveInputHook() {
    if (m_keys->IsRunning()) m_keys->Stop();
    // The mouse source is stopped unconditionally; mode and target keep their last values.
    m_mouse->Stop();
}

bool CDeviceHook::IsInstalled() const {
    // Only the keyboard capture counts, so a running mouse source alone reports false.
    return m_keys->IsRunning();
}

// Every key is kept from other programs but the lock keys, whose states the desktop
// must follow.
bool CDeviceHook::OnKey(const KeyStroke& stroke) {
    const std::optional<KeyHookEvent> event = m_records.Next(stroke);
    // A stroke that yields no record is still kept from other programs, and nothing is sent for
    // it.
    if (!event) return true;
    // In None mode no message goes out, but the key is still kept unless it is a lock key.
    if (const std::optional<std::string_view> name = KeyHookMessageName(m_mode)) {
        // Sent, never posted: the receiver reads the record before this returns.
        KeyHookRecord record = event->record;
        SendMessage(m_target, RegisterWindowMessage(*name), event->message,
                    reinterpret_cast<LPARAM>(&record));
    }
    return !IsLockKey(event->record.vkCode);
}

// A click is only watched: the user has to be able to press the button that stops the
// recording.
void CDeviceHook::OnClick(const MouseClick& click) {
    const std::optional<std::string_view> name = MouseHookMessageName(m_mode);
    // Outside the four macro modes the click is ignored before any event is built.
    if (!name) return;
    const MouseHookEvent event = MakeMouseHookEvent(click);
    MouseHookRecord record = event.record;
    SendMessage(m_target, RegisterWindowMessage(*name), event.message,
                reinterpret_cast<LPARAM>(&record));
}
