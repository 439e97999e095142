// Same-mode lighting: the main window gives every device of the lighting kinds the
// lighting of one, and runs the effect they then share.
#include <chrono>

#include "app/MainWnd.h"
#include "pages/DevicePageUI.h"
#include "panels/lighting/LightModeRules.h"

namespace {

// Steady-clock milliseconds cut to 32 bits, so the value wraps after 2^32 ms, about 49.7 days.
std::uint32_t MillisecondTick() {
    const auto now = std::chrono::steady_clock::now().time_since_epoch();
    return static_cast<std::uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now).count());
}

// Tells the first control of the page that serves the lighting panel that lighting was shared;
// nothing happens for a null page or a page without such a control.
void ShowSharedLighting(CDevicePageUI* page) {
    if (page == nullptr) return;
    CControlUI* found = page->FindControl([](CControlUI* control) {
        const auto* panel = dynamic_cast<const IRoutedPanel*>(control);
        return panel != nullptr && panel->ServesPanel(PanelKind::Lighting);
    });
    if (auto* panel = dynamic_cast<IRoutedPanel*>(found))
        panel->OnPanelRoute(PanelKind::Lighting, {kLightingSharedRouteType, {}});
}

}  // namespace

// The effect gets the settings first. A device is skipped when its kind has no mode for the common
// type or its command channel is closed; each other device gets a copy of the record with its own
// mode number, then sync light on, set, save, apply, a state record with the screen size, and its
// page is told.
void CMainWnd::ShareLighting(const LightRecord& record, int commonType) {
    m_syncLight.SetSettings(commonType, record);
    for (CTavrinUSBDevice* device : m_selector.DevicesOfKinds(&KindFlags::followsLightControl)) {
        const std::optional<int> mode = ModeOfCommonType(device->GetKindCode(), commonType);
        if (!mode || !device->CommandChannel().IsOpen()) continue;
        LightRecord shared = record;
        shared.mode = static_cast<std::uint8_t>(*mode);
        device->Light().SetSyncLight(1);
        const LightRecord::Words words = shared.ToWords();
        device->SetLightInfo(words.first, words.second, words.third);
        device->SaveProfile();
        device->ApplyLightInfo();
        device->WriteStateRecord(0, 0, 1, m_screenWidth, m_screenHeight);
        ShowSharedLighting(m_selector.PageOf(device));
    }
}

// The device list is fixed when the body is made, while openEngines re-checks at each call which
// command channels are open.
CWorkerThread::Body CMainWnd::MakeSyncLightThreadBody() {
    // The pages are built before the threads start and live until they stop.
    const std::vector<CTavrinUSBDevice*> devices =
        m_selector.DevicesOfKinds(&KindFlags::followsLightControl);
    SyncLightThreadHooks hooks;
    hooks.openEngines = [devices] {
        std::vector<CLightEngine*> engines;
        for (CTavrinUSBDevice* device : devices)
            if (device->CommandChannel().IsOpen()) engines.push_back(&device->Light());
        return engines;
    };
    hooks.nowMs = MillisecondTick;
    hooks.waiter = [](const CManualResetEvent& stop, std::chrono::milliseconds wait) {
        // The wait is passed to Wait as int milliseconds, and the waiter returns the inverse of
        // what Wait returns.
        return !stop.Wait(static_cast<int>(wait.count()));
    };
    return SyncLightThreadBody(m_syncLight, std::move(hooks));
}
