// The main window: initialisation, threads, language, screen fit, child windows and the
// flags it pushes into the devices.
#include "app/MainWnd.h"

#include <array>
#include <charconv>
#include <string>

#include "app/AboutWnd.h"
#include "app/AppMessages.h"
#include "app/CommandLine.h"
#include "app/ControlRegistry.h"
#include "app/DeviceOptionUI.h"
#include "app/LanguageConfig.h"
#include "app/MsgWnd.h"
#include "app/SetWnd.h"
#include "app/SkinFrame.h"
#include "device/TavrinUSBDevice.h"
#include "pages/DevicePageUI.h"
#include "platform/Platform.h"
#include "ui/UILib.h"
#include "ui/UIScreen.h"
#include "update/UpdateBackend.h"
#include "update/UpdateRequest.h"

namespace {

// The client size that FitToScreen sets while every paint manager is at 96 DPI.
constexpr int kFitWidth = 1000;
constexpr int kFitHeight = 640;
constexpr int kSettingsWidth = 630;
constexpr int kSettingsHeight = 500;
constexpr int kSettingsRightInset = 30;  // scaled pixels left of the main window's right edge
constexpr int kSettingsTopInset = 60;    // scaled pixels below the main window's top
constexpr const char* kFontFace = "Verdana Unicode MS";
constexpr const char* kAppIconFile = "common/app_icon.png";
constexpr const char* kTrayMenuLayout = "menu.xml";

// Languages whose texts need the font table rebuilt with the program's face.
bool NeedsFontRebuild(int index) {
    return index == 0 || index == 2 || index == 15;
}

}  // namespace

// For example, 1920×1080 gives 144 and 1600×900 gives 96, because both sides must be over the
// limits. An unsupported result is logged and replaced by 96.
int WindowDpiForMonitor(int width, int height) {
    const int dpi = (width > 1500 && height > 960) ? 144 : 96;
    if (!IsSupportedDpi(dpi)) {
        DebugOutput("MAIN_WND DPI SET ERROR");
        return 96;
    }
    return dpi;
}

CMainWnd::CMainWnd() : CMainWnd(MainWndOptions{}) {}

CMainWnd::CMainWnd(MainWndOptions options)
    : m_options(std::move(options)), m_threads(m_options.threadStopWait) {
    AddVirtualWnd("mainpage", &m_mainPage);
    // The window's message map: these two types reach their rows through the pump.
    for (const char* type : {"itemactivate", "setfocus"}) {
        // The handler looks the route up by notification type and sender name; an unrouted name is
        // ignored.
        AddNotifyHandler(type, [this](TNotifyUI& msg) {
            const std::string& name = msg.sender->GetName();
            if (const auto hit = FindRoute(msg.type, name))
                Dispatch(*hit, &msg, nullptr, msg.type, name);
        });
    }
}

CMainWnd::~CMainWnd() {
    // Threads first: a thread must never see the window half gone.
    m_threads.StopAll();
    // Runs after the threads stop, and again after OnDestroy has already stopped it.
    m_systemEvents.StopWatching();
    RemoveVirtualWnd("mainpage");
}

void CMainWnd::InitWindow() {
    DebugOutput("InitWindow");
    CResourceManager::Instance().SetTextQueryInterface(this);
    // A fixed language file is loaded first; OnWindowInit applies the stored choice afterwards.
    CResourceManager::Instance().LoadLanguage("lan_cn.xml");
    m_skinReceiver = CSkinChangedReceiver([this](const SkinChangedParam& param) {
        // A message without the colour flag passes colour 0, which OnSkinChanged takes as "use the
        // image".
        OnSkinChanged(param.colourFlag ? param.colour : 0, param.image);
    });
    if (const auto saved = ReadSkinChoice()) OnSkinChanged(saved->colour, saved->image);
    CPaintManagerUI& pm = GetPaintManager();
    m_closeBtn = pm.FindControl("closebtn");
    m_maxBtn = pm.FindControl("maxbtn");
    m_restoreBtn = pm.FindControl("restorebtn");
    m_minBtn = pm.FindControl("minbtn");
    m_skinBtn = pm.FindControl("skinbtn");
    m_gameModeBtn = pm.FindControl("gamemodebtn");
    m_cloudBtn = pm.FindControl("cloudbtn");
    m_smartEyesBtn = pm.FindControl("smarteyesbtn");
    m_setBtn = pm.FindControl("setbtn");
    SetMainWindowHandle(GetHWND());
    SetIcon(kAppIconFile);
    m_tray = std::make_unique<CTrayIcon>();
    m_tray->Create(GetHWND(), kAppIconFile, kProductName);
    m_tray->SetContextMenuLayout(kTrayMenuLayout);
}

void CMainWnd::OnWindowInit() {
    // The light-control state is announced before the pages exist.
    BroadcastLightControl();
    ApplyLanguage(ReadLanguageIndex());
    // The hooks are set before the pages are built; the selector calls them only on attach and
    // detach, which come from discovery.
    m_selector.SetHooks({
        .showAndRaise = [this] { ShowAndRaise(); },
        .closeChildWindows = [this] { CloseChildWindows(); },
        .captureRunning = [this] { return !m_selectorEnabled || m_hook.IsInstalled(); },
        .endCapture = [this] { EndCapture(); },
        .visibleEntriesChanged = [this](int count) { TellVisibleEntries(count); },
    });
    m_selector.BuildKindPages(GetPaintManager(), *this, GetHWND(), m_profileText);
    m_selector.UpdateNoDeviceNotice();
    const UIRect screen = GetPrimaryScreenRect();
    m_screenWidth = screen.Width();
    m_screenHeight = screen.Height();
    SetShown(true);
    // Started only after the pages are built, so discovery's messages find the built devices and a
    // valid window handle.
    StartThreads();
    // The screen fit runs later, from a 100 ms window timer.
    SetWindowTimer(kTimerFitToScreen, 100);
    if (m_options.watchSystemEvents) m_systemEvents.Watch(GetHWND());
    m_initialised = true;
}

void CMainWnd::StartThreads() {
    m_threads.Start(kDiscoverySlot, m_selector.DiscoveryThreadBody(m_options.discovery));
    std::shared_ptr<IUpdateService> service = m_options.updateService;
    // A configured service wins; otherwise one is built from the stored update server.
    if (!service)
        service = std::make_shared<CServerUpdateService>(ReadUpdateServer(CSettingsStore()));
    m_threads.Start(kUpdateSlot, UpdateThreadBody(GetHWND(), std::move(service)));
    m_threads.Start(kSyncLightSlot, MakeSyncLightThreadBody());
}

void CMainWnd::StopThreads() {
    // The window is hidden before the threads are stopped.
    ShowWindow(false);
    m_threads.StopAll();
}

std::unique_ptr<CControlUI> CMainWnd::CreateControl(std::string_view tag) {
    return CreateControlForTag(tag, GetPaintManager());
}

void CMainWnd::OnDestroy() {
    // The input hook, tray icon and menus are released here; the system-event watch stops here and
    // again in the destructor.
    m_hook.RemoveInputHook();
    if (m_tray) m_tray->Remove();
    m_trayMenu.reset();
    m_macroMenu.reset();
    m_systemEvents.StopWatching();
}

CTavrinUSBDevice* CMainWnd::CurrentDevice() const {
    return m_selector.CurrentDevice();
}

CDevicePageUI* CMainWnd::CurrentPage() const {
    return m_selector.CurrentPage();
}

void CMainWnd::ShowAndRaise() {
    // The notice is refreshed first, so it is current when the window shows.
    m_selector.UpdateNoDeviceNotice();
    SetShown(true);
    Restore();
    BringToFront();
}

void CMainWnd::FitToScreen() {
    // A hidden or minimised window is restored so its rectangle is real. It is then shown again
    // only if it was visible before, and hidden otherwise.
    const bool visible = IsVisible() && !IsMinimized();
    if (!visible) Restore();
    const UIRect window = GetWindowRect();
    const UIRect monitor =
        GetScreenRectAt({(window.left + window.right) / 2, (window.top + window.bottom) / 2});
    m_windowDpi = WindowDpiForMonitor(monitor.Width(), monitor.Height());
    // Resizing runs with every paint manager at 96 DPI; the monitor's DPI is set back afterwards.
    CPaintManagerUI::SetAllDPI(96);
    ResizeClient(kFitWidth, kFitHeight);
    CPaintManagerUI::SetAllDPI(m_windowDpi);
    CenterWindow();
    ShowWindow(visible);
}

// ---- Language ----

int CMainWnd::ReadLanguageIndex() const {
    // The stored value is a language id, but the result is that id's position in the list. For
    // example, "7" with id 7 at position 3 gives 3. An empty value, "7x" or an unknown id gives 0.
    const std::string stored = CSettingsStore().ReadValue("LANGUAGE");
    int id = 0;
    const auto [end, error] = std::from_chars(stored.data(), stored.data() + stored.size(), id);
    if (stored.empty() || error != std::errc{} || end != stored.data() + stored.size()) return 0;
    const std::vector<LanguageEntry> list = ReadLanguageList(LanguageConfigPath());
    for (std::size_t i = 0; i < list.size(); ++i)
        if (list[i].id == id) return static_cast<int>(i);
    return 0;
}

void CMainWnd::WriteLanguageIndex(int id) {
    // Stores the id, not the list position.
    if (CSettingsStore().WriteValue("LANGUAGE", std::to_string(id))) DebugOutput("写成功！");
}

void CMainWnd::RebuildFonts() {
    struct FontRow {
        int id;
        int size;
        bool bold;
        bool underline;
    };
    // Every font uses kFontFace; only id 50 is bold and only id 1 is underlined.
    static constexpr std::array<FontRow, 13> kFonts = {{{0, 15, false, false},
                                                        {1, 14, false, true},
                                                        {2, 18, false, false},
                                                        {3, 30, false, false},
                                                        {4, 16, false, false},
                                                        {5, 20, false, false},
                                                        {6, 22, false, false},
                                                        {7, 14, false, false},
                                                        {8, 12, false, false},
                                                        {9, 11, false, false},
                                                        {10, 10, false, false},
                                                        {11, 28, false, false},
                                                        {50, 18, true, false}}};
    CPaintManagerUI& pm = GetPaintManager();
    // All fonts are removed first, so the ids are rebuilt from the table alone.
    pm.RemoveAllFonts();
    for (const FontRow& f : kFonts)
        pm.AddFont(f.id, kFontFace, f.size, f.bold, f.underline, false, true);
    pm.SetDefaultFont(kFontFace, 15, false, false, false, true);
}

void CMainWnd::ApplyLanguage(int index) {
    if (index == m_languageIndex) return;
    // Fonts are rebuilt when entering or leaving one of those languages, and on the first call,
    // while the index is still -1.
    if (NeedsFontRebuild(index) || NeedsFontRebuild(m_languageIndex) || m_languageIndex == -1)
        RebuildFonts();
    // Stored even when the index is outside the list, in which case no text changes and nothing is
    // written.
    m_languageIndex = index;
    const std::vector<LanguageEntry> list = ReadLanguageList(LanguageConfigPath());
    if (index >= 0 && index < static_cast<int>(list.size())) {
        const LanguageEntry& entry = list[static_cast<std::size_t>(index)];
        CResourceManager& resources = CResourceManager::Instance();
        resources.SetLanguage(entry.name);
        resources.LoadLanguage(entry.file);
        resources.ReloadText();
        WriteLanguageIndex(entry.id);
    }
    GetPaintManager().Invalidate();
    // The settings window, while open, is told synchronously so it can reload its own texts.
    if (m_settingsWnd != kNoWindow) ::SendMessage(m_settingsWnd, AppMsg::LanguageChanged, 0, 0);
    GetPaintManager().NeedUpdate();
}

// ---- Child windows ----

void CMainWnd::OpenSettingsWindow(bool centred) {
    // Only one settings window exists at a time.
    if (m_settingsWnd != kNoWindow) return;
    m_updateList = FillUpdateList();
    SettingsWindowContext context{m_windowDpi, GetHWND(), m_languageIndex, {}};
    for (const UpdateListEntry& entry : m_updateList)
        if (entry.version != 0) context.updates.push_back(entry);
    std::unique_ptr<WindowImplBase> window = MakeSettingsWindow(context);
    if (!window || !window->Create(GetHWND(), "SetWnd", UIStyle::Popup | UIStyle::Visible,
                                   UIStyle::ExToolWindow, 0, 0, kSettingsWidth, kSettingsHeight))
        return;
    if (auto* settings = dynamic_cast<CSetWnd*>(window.get())) {
        settings->SetDpi(context.dpi);
        settings->SetOwnerAndLanguage(context.mainWindow, context.languageIndex);
        settings->SetEntries(context.updates);
    }
    if (centred) {
        window->CenterWindow();
    } else {
        const UIRect main = GetWindowRect();
        const UIRect own = window->GetWindowRect();
        const CPaintManagerUI& pm = GetPaintManager();
        // For example, with the main window's right edge at 1500, its top at 100, ScaleValue
        // giving 45 and 90, and the window 945 wide, the window moves to (510, 190).
        window->MoveWindow(main.right - pm.ScaleValue(kSettingsRightInset) - own.Width(),
                           main.top + pm.ScaleValue(kSettingsTopInset));
    }
    // The handle and object are held only for the modal run, which CloseChildWindows and
    // ApplyLanguage rely on to reach the window.
    m_settingsWnd = window->GetHWND();
    m_settingsObject = window.get();
    window->ShowModal();
    m_settingsObject = nullptr;
    m_settingsWnd = kNoWindow;
}

void CMainWnd::OpenAboutWindow() {
    if (m_aboutWnd != kNoWindow) return;
    std::unique_ptr<WindowImplBase> window = MakeAboutWindow();
    if (!window ||
        !window->Create(GetHWND(), "", UIStyle::Popup | UIStyle::Visible, UIStyle::ExToolWindow))
        return;
    m_aboutWnd = window->GetHWND();
    m_aboutObject = window.get();
    window->CenterWindow();
    window->ShowModal();
    m_aboutObject = nullptr;
    m_aboutWnd = kNoWindow;
}

std::unique_ptr<WindowImplBase> CMainWnd::MakeSettingsWindow(const SettingsWindowContext&) {
    // A configured backend wins; otherwise one is built from the stored update server.
    std::shared_ptr<IUpdateBackend> backend = m_options.updateBackend;
    if (!backend)
        backend = std::make_shared<CServerUpdateBackend>(ReadUpdateServer(CSettingsStore()));
    return std::make_unique<CSetWnd>(std::move(backend));
}

// The update model table with the versions of what is attached: selector entry k gives
// row k its device's release number; the last row is the program itself.
std::vector<UpdateListEntry> CMainWnd::FillUpdateList() {
    const auto& table = UpdateModelTable();
    std::vector<UpdateListEntry> list(table.begin(), table.end());
    // Rows beyond the entry count keep the table's version, and entries beyond the table are
    // ignored.
    const int entries = std::min(m_selector.EntryCount(), static_cast<int>(list.size()));
    for (int k = 0; k < entries; ++k) {
        const CDeviceOptionUI* entry = m_selector.EntryAt(k);
        const CTavrinUSBDevice* device = entry != nullptr ? entry->GetDevice() : nullptr;
        // A device with an empty path counts as absent and gets version 0.
        const bool present = device != nullptr && !device->GetIdentity().path.empty();
        list[static_cast<std::size_t>(k)].version = present ? device->GetIdentity().version : 0;
    }
    // The last row is always overwritten with the program's version, even when an entry also
    // filled it.
    list.back().version = VersionNumberFromText(ProgramVersion());
    return list;
}

std::unique_ptr<WindowImplBase> CMainWnd::MakeAboutWindow() {
    return std::make_unique<CAboutWnd>();
}

void CMainWnd::OpenSkinWindow(UIPoint anchor) {
    m_skinFrame = std::make_unique<CSkinFrame>();
    // A frame that fails to open is dropped at once.
    if (!m_skinFrame->Open(GetHWND(), anchor)) m_skinFrame.reset();
}

void CMainWnd::CloseChildWindows() {
    // Each child window is closed only if it exists.
    if (m_skinFrame && m_skinFrame->IsCreated()) m_skinFrame->Close(0);
    if (m_settingsWnd != kNoWindow) ::SendMessage(m_settingsWnd, Msg::Close, 0, 0);
    if (m_aboutWnd != kNoWindow) ::SendMessage(m_aboutWnd, Msg::Close, 0, 0);
}

// ---- Flags pushed into the devices ----

void CMainWnd::SetLightControl(int state) {
    m_lightControl = state;
    if (CControlUI* status = GetPaintManager().FindControl("control_light_status"))
        status->SetText(state != 0 ? kTextLightControlOn : kTextLightControlOff);
    // Only devices of kinds flagged followsLightControl receive the state.
    PushLightControl();
}

void CMainWnd::BroadcastLightControl() {
    // Announces the light-control state on the message bus with a fixed first argument of 1.
    CMessageBus::Broadcast(kLightAnnounceMessageName, 1, m_lightControl.load());
}

void CMainWnd::PushLightControl() {
    for (CTavrinUSBDevice* device : m_selector.DevicesOfKinds(&KindFlags::followsLightControl))
        device->Light().SetLightControl(m_lightControl.load());
}

void CMainWnd::PushWindowActive() {
    for (CTavrinUSBDevice* device : m_selector.DevicesOfKinds(&KindFlags::followsLightControl))
        device->Light().SetWindowActive(m_windowActive.load());
}

void CMainWnd::SetSelectorEnabled(bool apply, bool enabled) {
    // With apply false, only the macro panel and the flag change; the selector row and profile
    // panel keep their state.
    if (apply) {
        if (CControlUI* row = GetPaintManager().FindControl("device_select_layout"))
            row->SetEnabled(enabled);
        if (CControlUI* panel = FindPanelControl(PanelKind::Profile)) panel->SetEnabled(enabled);
    }
    // Tells the current page's macro panel that a recording runs: 1 while the selector is
    // disabled, 0 otherwise.
    RouteToPanel(PanelKind::Macro, {kRecordingRouteType, {}, enabled ? 0 : 1});
    m_selectorEnabled = enabled;
}

void CMainWnd::OnSkinChanged(UIColor colour, std::string_view image) {
    CControlUI* root = GetPaintManager().FindControl("root");
    if (root == nullptr) return;
    root->SetBkColor(colour);
    // A colour of 0 means the image is the background; any other colour clears the image.
    root->SetBkImage(colour != 0 ? std::string_view{} : image);
}

// ---- Panels of the current device ----

namespace {

// The page itself first, then its controls depth-first.
CControlUI* FindDevicePanel(CDevicePageUI* page, PanelKind kind) {
    if (page == nullptr) return nullptr;
    // Matches a control that implements IRoutedPanel and serves the requested kind.
    return page->FindControl([kind](CControlUI* control) {
        const auto* panel = dynamic_cast<const IRoutedPanel*>(control);
        return panel != nullptr && panel->ServesPanel(kind);
    });
}

bool RouteToDevicePanel(CDevicePageUI* page, PanelKind kind, const PanelRoute& route) {
    auto* panel = dynamic_cast<IRoutedPanel*>(FindDevicePanel(page, kind));
    // A route that finds no panel is dropped, and false is returned.
    if (panel == nullptr) return false;
    panel->OnPanelRoute(kind, route);
    return true;
}

}  // namespace

CControlUI* CMainWnd::FindPanelControl(PanelKind kind) const {
    return FindDevicePanel(CurrentPage(), kind);
}

bool CMainWnd::RouteToPanel(PanelKind kind, const PanelRoute& route) {
    PanelRoute hosted = route;
    // A route without a host is hosted by the main window.
    if (hosted.host == nullptr) hosted.host = this;
    return RouteToDevicePanel(CurrentPage(), kind, hosted);
}

// Synchronised lighting is offered only while more than one device is shown.
void CMainWnd::TellVisibleEntries(int count) {
    // Every device's page is told, not only the current one. A device with no page gives a null
    // page, so its route is dropped.
    for (CTavrinUSBDevice* device : m_selector.AllDevices())
        RouteToDevicePanel(m_selector.PageOf(device), PanelKind::Lighting,
                           {kVisibleEntriesRouteType, {}, count});
}
