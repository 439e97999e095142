#pragma once
// The program's main window: hosts the device selector and device pages, the tray
// icon and the title-bar buttons; routes every notification of its layout by control
// name, handles the messages of its worker threads and of other processes, applies
// language and screen fit, and owns and stops the worker threads.
//
// Implemented in MainWnd.cpp (initialisation, language, screen fit, child windows),
// MainWndNotify.cpp (notification routing and the window's own actions),
// MainWndMessages.cpp (window messages, timers, tray and menus), MainWndCapture.cpp (input
// capture and what the panels ask of the window) and MainWndThreads.cpp.
#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "app/DeviceHook.h"
#include "app/DeviceSelector.h"
#include "app/MainWndRouting.h"
#include "app/MainWndThreads.h"
#include "app/SkinChanged.h"
#include "device/light/SyncLightEffect.h"
#include "panels/PanelRoute.h"
#include "platform/PowerEvents.h"
#include "ui/UIWindow.h"
#include "update/UpdatePage.h"

class CMenuWnd;
class CSkinFrame;
class CTrayIcon;
class CDevicePageUI;
class CTavrinUSBDevice;
struct MenuCmd;

// Window DPI for a monitor of the given size: large monitors get 144, others 96.
int WindowDpiForMonitor(int width, int height);

// Timers of the main window.
inline constexpr std::uint32_t kTimerFitToScreen = 1011;
inline constexpr std::uint32_t kTimerTrayMenu = 1032;
inline constexpr std::uint32_t kTimerApplyProfile = 1055;

// Language keys of the texts of "control_light_status" for light control on and off.
inline constexpr const char* kTextLightControlOn = "light_control_on_text";
inline constexpr const char* kTextLightControlOff = "light_control_off_text";

// What the settings window is given when it opens.
struct SettingsWindowContext {
    int dpi = 96;
    WindowHandle mainWindow = kNoWindow;
    int languageIndex = 0;
    std::vector<UpdateListEntry> updates;  // entries whose version is not 0
};

// What tests and measurements may change about the window's threads.
struct MainWndOptions {
    DiscoveryOptions discovery;
    // Null: the update server of the settings file (none when it names none).
    std::shared_ptr<IUpdateService> updateService;
    std::shared_ptr<IUpdateBackend> updateBackend;  // of the settings window; null as above
    std::chrono::milliseconds threadStopWait{1000};
    bool watchSystemEvents = true;  // sleep, wake and screen changes from the desktop
};

// The notification pump registered as "mainpage"; it adds no handlers of its own.
class CMainPage : public CNotifyPump {};

class CMainWnd : public WindowImplBase, public IPanelHost {
public:
    CMainWnd();
    explicit CMainWnd(MainWndOptions options);
    ~CMainWnd() override;

    std::string GetWindowClassName() const override { return "MainWnd"; }
    std::string GetSkinFile() override { return "XML_MAIN"; }
    void InitWindow() override;
    void Notify(TNotifyUI& msg) override;
    // Clicks are routed by Notify; the base's own click handling is not used.
    void OnClick(TNotifyUI&) override {}
    LRESULT HandleCustomMessage(std::uint32_t msg, WPARAM wParam, LPARAM lParam,
                                bool& handled) override;
    std::unique_ptr<CControlUI> CreateControl(std::string_view tag) override;
    // The language files hold every text.
    std::string QueryControlText(std::string_view, std::string_view) override { return {}; }
    void OnDestroy() override;

    // ---- Operations ----
    void ApplyLanguage(int index);
    int ReadLanguageIndex() const;
    void WriteLanguageIndex(int id);
    void FitToScreen();
    void ShowAndRaise();
    void OpenSettingsWindow(bool centred);
    void OpenAboutWindow();
    void CloseChildWindows();
    void PushLightControl();
    void PushWindowActive();
    // `apply`: enable or disable the selector row and the current profile panel by
    // `enabled`. The macro editor always learns whether a recording runs (!enabled).
    void SetSelectorEnabled(bool apply, bool enabled);
    void StopThreads();
    // The skin window picked a background: a colour (non-zero) or an image.
    void OnSkinChanged(UIColor colour, std::string_view image);
    // Sends a routed notification to the panel of the current device; false when the
    // device has no such panel.
    bool RouteToPanel(PanelKind kind, const PanelRoute& route);

    // ---- What the panels ask of the window (MainWndCapture.cpp) ----
    bool StartInputCapture(CaptureFor purpose) override;
    void StopInputCapture() override;
    bool Confirm(std::string_view textKey) override;
    void Tell(std::string_view textKey) override;
    void TellNumber(std::string_view textKey, int number) override;
    std::string AskOpenFile(std::string_view filter) override;
    std::string AskSaveFile(std::string_view filter) override;
    // Same-mode lighting for every device (MainWndLighting.cpp).
    void ShareLighting(const LightRecord& record, int commonType) override;
    // The keyboard and mouse capture of recordings and key capture.
    CDeviceHook& Hook() { return m_hook; }

    // ---- State ----
    int GetLanguageIndex() const { return m_languageIndex; }
    int GetWindowDpi() const { return m_windowDpi; }
    int GetLightControl() const { return m_lightControl.load(); }
    int GetWindowActive() const { return m_windowActive.load(); }
    bool IsInitialised() const { return m_initialised; }
    bool IsSuspended() const { return m_suspended; }
    bool IsSelectorEnabled() const { return m_selectorEnabled; }
    // True once the first screen fit after initialisation has run.
    bool HasFitted() const { return m_fitted; }
    CDeviceSelector& Selector() { return m_selector; }
    // The device of the selected entry; null when none.
    CTavrinUSBDevice* CurrentDevice() const;
    CDevicePageUI* CurrentPage() const;
    WindowHandle SettingsWindow() const { return m_settingsWnd; }
    // The settings and about windows while they run; null otherwise.
    WindowImplBase* SettingsWindowObject() const { return m_settingsObject; }
    WindowImplBase* AboutWindowObject() const { return m_aboutObject; }
    // The skin window opened last; null before the first.
    CSkinFrame* SkinWindow() const { return m_skinFrame.get(); }

protected:
    // The settings, about and skin windows. The main window creates, places and shows a
    // made window modally and owns it: it must not delete itself.
    virtual std::unique_ptr<WindowImplBase> MakeSettingsWindow(const SettingsWindowContext&);
    virtual std::unique_ptr<WindowImplBase> MakeAboutWindow();
    virtual void OpenSkinWindow(UIPoint anchor);
    // Installs (or removes) the global input hook for key capture (message 1054).
    virtual void InstallInputHook(bool install);
    // The update list with the versions of the attached devices; UI thread.
    virtual std::vector<UpdateListEntry> FillUpdateList();
    // The body of the synchronised lighting effect's thread (slot 8, MainWndLighting.cpp).
    virtual CWorkerThread::Body MakeSyncLightThreadBody();

private:
    // Initialisation (MainWnd.cpp)
    void OnWindowInit();
    void StartThreads();
    void RebuildFonts();
    void SetLightControl(int state);
    void BroadcastLightControl();
    CControlUI* FindPanelControl(PanelKind kind) const;
    void TellVisibleEntries(int count);

    // Notification routing (MainWndNotify.cpp)
    void Dispatch(const RouteHit& hit, TNotifyUI* notify, const MenuCmd* menu,
                  std::string_view type, std::string_view name);
    void OnKeyClick(const PanelRoute& route);
    void OnRestoreDefaults();
    void OnToggleLightControl();
    void OpenDesktopSettings(int page);
    void OnRawDpiPair(const PanelRoute& route);
    void OpenMacroActionMenu(const TNotifyUI* notify);
    void CloseToTray();

    // Messages (MainWndMessages.cpp)
    bool HandleWindowStateMessage(std::uint32_t msg, WPARAM wParam);
    void SetShown(bool shown);
    bool HandleRegisteredMessage(std::uint32_t msg, WPARAM wParam, LPARAM lParam);
    void OnPowerBroadcast(WPARAM event);
    bool HandlePrivateMessage(std::uint32_t msg, WPARAM wParam, LPARAM lParam);
    void OnTimer(WPARAM id);
    void OnDpiChanged(WPARAM wParam, LPARAM lParam);
    void OnTrayMessage(LPARAM mouseMessage);
    void OnMenuCommand(WPARAM ticket);
    void OnLanguageChanged(int index);
    void OpenTrayMenu();
    void SetUpdateBadge(bool newVersion);
    void EndCapture();

    // Input capture (MainWndCapture.cpp)
    // A keystroke or click the capture sent, with its record; false for other messages.
    bool HandleHookMessage(std::uint32_t msg, WPARAM wParam, LPARAM lParam);

    MainWndOptions m_options;
    CDeviceSelector m_selector;
    CMainPage m_mainPage;
    CThreadSlots m_threads;
    CDeviceHook m_hook;
    CSystemEvents m_systemEvents;
    std::unique_ptr<CTrayIcon> m_tray;
    std::unique_ptr<CMenuWnd> m_trayMenu;
    std::unique_ptr<CMenuWnd> m_macroMenu;
    CControlUI* m_closeBtn = nullptr;
    CControlUI* m_maxBtn = nullptr;
    CControlUI* m_restoreBtn = nullptr;
    CControlUI* m_minBtn = nullptr;
    CControlUI* m_skinBtn = nullptr;
    CControlUI* m_gameModeBtn = nullptr;
    CControlUI* m_cloudBtn = nullptr;
    CControlUI* m_smartEyesBtn = nullptr;
    CControlUI* m_setBtn = nullptr;
    WindowHandle m_settingsWnd = kNoWindow;
    WindowHandle m_aboutWnd = kNoWindow;
    WindowImplBase* m_settingsObject = nullptr;
    WindowImplBase* m_aboutObject = nullptr;
    std::vector<UpdateListEntry> m_updateList;
    std::string m_profileText;
    // Read by worker threads through the devices' own copies; kept atomic here too so
    // that any reader is well defined.
    std::atomic<int> m_lightControl{1};
    std::atomic<int> m_windowActive{0};
    int m_activated = 0;
    int m_languageIndex = -1;
    int m_windowDpi = 96;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    bool m_resolutionChanged = false;
    bool m_suspended = false;
    bool m_initialised = false;
    bool m_fitted = false;
    bool m_selectorEnabled = true;
    CSyncLightEffect m_syncLight;
    std::unique_ptr<CSkinFrame> m_skinFrame;  // the last one opened; it closes itself
    CSkinChangedReceiver m_skinReceiver;
};
