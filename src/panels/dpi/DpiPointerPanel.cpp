/*
 * Connects the DPI and pointer controls of a mouse page to the mouse model, and converts between
 * slider indexes and the DPI values shown in the edits. CMouseDpiPanel only reads and writes
 * controls that it looked up once in Bind. The free On... handlers read those controls, update
 * copies of the stage list and the packed system values, and return a PanelOutcome.
 * CDpiPointerPanel fills the view from the mouse in Show, routes each notification to a handler in
 * Handle, and writes the changed copies back to the mouse. Show must run after the page has a
 * paint manager, because the controls are bound then.
 */
#include "panels/dpi/DpiPointerPanel.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <string>
#include <string_view>

#include "controls/NumberedName.h"
#include "device/mouse/TavrinMouseDevice.h"
#include "panels/EditNumbers.h"
#include "ui/UILib.h"

namespace {

// Indexes 0..48 use the device's own DPI per index; indexes above 48 use kCoarseStep from
// kCoarseBaseDpi upward.
constexpr int kLastStepIndex = 48;  // last index that uses the device's step
constexpr int kCoarseBaseDpi = 5000;
constexpr int kCoarseStep = 200;
constexpr int kLowestDpi = 200;
constexpr int kFineStep = 100;

constexpr const char* kActiveTrack = "Control/SliderBar_BK3.png";
constexpr const char* kActiveThumb = "Control/SliderBar2_Thumb.png";
constexpr const char* kOtherTrack = "Control/SliderBar_BK1.png";
constexpr const char* kOtherThumb = "Control/SliderBar1_Thumb.png";

// The dynamic_cast yields null when the named control is missing or has another type, so every
// caller checks its pointer before use.
template <class T>
T* FindIn(CPaintManagerUI& pm, CControlUI* page, std::string_view name) {
    return dynamic_cast<T*>(pm.FindSubControlByName(page, name));
}

int SliderValue(const CSliderUI* slider) {
    return slider ? slider->GetValue() : 0;
}
bool IsSelected(const COptionUI* option) {
    return option && option->IsSelected();
}

// Clamps before narrowing, so negative values become 0 and values above 65535 become 65535 instead
// of wrapping.
std::uint16_t Half(int value) {
    return static_cast<std::uint16_t>(std::clamp(value, 0, 0xFFFF));
}

// Grows the list so the stage exists; any stages added this way are value-initialised before the
// handler sets one of their fields.
DpiStage& StageAt(std::vector<DpiStage>& stages, int stage) {
    if (static_cast<int>(stages.size()) <= stage)
        stages.resize(static_cast<std::size_t>(stage) + 1);
    return stages[static_cast<std::size_t>(stage)];
}

bool ValidStage(int stage) {
    return stage >= 0 && stage < kDpiStageCount;
}

}  // namespace

// Example with step 100: index 14 gives 200 + 14*100 = 1600, and index 53 gives 5000 + (53-48)*200
// = 6000.
int DpiOfIndex(int index, int step) {
    // The slider never leaves 0..73; the clamps only keep odd callers from overflowing.
    index = std::clamp(index, 0, 0xFFFF);
    step = std::clamp(step, 0, 0xFF);
    if (index <= kLastStepIndex) return kLowestDpi + index * step;
    return kCoarseBaseDpi + (index - kLastStepIndex) * kCoarseStep;
}

// Raises the DPI to the device minimum and to 200 first. Example: 1650 gives (1650-200)/100 = 14
// (truncated), 5000 gives 48, and 6000 gives (6000-5000)/200 + 48 = 53.
int IndexOfDpi(int dpi, int minimumDpi) {
    dpi = std::max({dpi, minimumDpi, kLowestDpi});
    // The slider and the device know no index above the top one.
    if (dpi > kCoarseBaseDpi)
        return std::min((dpi - kCoarseBaseDpi) / kCoarseStep + kLastStepIndex, kTopDpiIndex);
    return (dpi - kLowestDpi) / kFineStep;
}

// Each stage's controls are found by the base name with the stage number appended, and each
// polling option by its option number.
void CMouseDpiPanel::Bind(CPaintManagerUI& pm, CControlUI* page) {
    for (int n = 0; n < kDpiStageCount; ++n) {
        using namespace DpiPanelName;
        m_row[n] = pm.FindSubControlByName(page, MakeNumberedName(StageRow, n));
        m_check[n] = FindIn<COptionUI>(pm, page, MakeNumberedName(StageCheck, n));
        m_slider[n] = FindIn<CSliderUI>(pm, page, MakeNumberedName(StageSlider, n));
        m_edit[n] = FindIn<CEditUI>(pm, page, MakeNumberedName(StageEdit, n));
        m_colour[n] = pm.FindSubControlByName(page, MakeNumberedName(StageColour, n));
    }
    for (int n = 0; n < kReportRateCount; ++n)
        m_polling[n] =
            FindIn<COptionUI>(pm, page, MakeNumberedName(DpiPanelName::PollingOption, n));
    m_pointerSpeed = FindIn<CSliderUI>(pm, page, DpiPanelName::PointerSpeed);
    m_pointerPrecision = FindIn<COptionUI>(pm, page, DpiPanelName::PointerPrecision);
    m_scrollLines = FindIn<CSliderUI>(pm, page, DpiPanelName::ScrollLines);
    m_scrollPage = FindIn<COptionUI>(pm, page, DpiPanelName::ScrollPage);
    m_doubleClick = FindIn<CSliderUI>(pm, page, DpiPanelName::DoubleClick);
}

// The step must be set before any ShowStageDpi, because that call turns the index into the edit
// text with m_step.
void CMouseDpiPanel::SetDeviceLimits(int step, int minimumDpi) {
    m_step = step;
    m_minimumDpi = minimumDpi;
}

void CMouseDpiPanel::SetStageRanges(int sliderMax, int editMax) {
    for (CSliderUI* slider : m_slider) {
        if (!slider) continue;
        slider->SetMinValue(0);
        slider->SetMaxValue(sliderMax);
    }
    for (CEditUI* edit : m_edit)
        if (edit) edit->SetNumberRange(0, editMax);
}

// Repaints every stage slider, so the previous active stage loses the accent images and the new
// one gains them.
void CMouseDpiPanel::SetActiveStage(int stage) {
    m_activeStage = stage;
    for (int n = 0; n < kDpiStageCount; ++n) ShowSliderImages(n);
}

// Selects or clears the stage's check first, so the count below already includes this change.
// Enabling a stage unlocks every check again.
void CMouseDpiPanel::ShowStageEnabled(int stage, bool enabled) {
    if (!ValidStage(stage)) return;
    if (m_row[stage]) m_row[stage]->SetEnabled(enabled);
    if (m_check[stage]) m_check[stage]->Selected(enabled);
    if (enabled) {
        for (COptionUI* check : m_check)
            if (check) check->SetEnabled(true);
        return;
    }
    // The last enabled stage cannot be turned off: its check is locked.
    const auto selected = std::count_if(m_check.begin(), m_check.end(), IsSelected);
    // Only exactly one selected check is locked; with two or more, all stay clickable.
    if (selected != 1) return;
    for (COptionUI* check : m_check)
        if (IsSelected(check)) check->SetEnabled(false);
}

bool CMouseDpiPanel::IsStageEnabled(int stage) const {
    return ValidStage(stage) && IsSelected(m_check[stage]);
}

// The edit shows DpiOfIndex of the index, so a typed value is replaced by the DPI that the index
// really stands for.
void CMouseDpiPanel::ShowStageDpi(int stage, int index) {
    if (!ValidStage(stage)) return;
    if (m_slider[stage]) m_slider[stage]->SetValue(index);
    if (m_edit[stage]) m_edit[stage]->SetText(std::to_string(DpiOfIndex(index, m_step)));
    ShowSliderImages(stage);
}

void CMouseDpiPanel::ShowSliderImages(int stage) {
    CSliderUI* slider = m_slider[stage];
    if (!slider) return;
    const bool active = stage == m_activeStage;
    const char* thumb = active ? kActiveThumb : kOtherThumb;
    slider->SetBkImage(active ? kActiveTrack : kOtherTrack);
    slider->SetThumbImage(thumb);
    slider->SetThumbHotImage(thumb);
    slider->SetThumbPushedImage(thumb);
}

int CMouseDpiPanel::GetStageSlider(int stage) const {
    return ValidStage(stage) ? SliderValue(m_slider[stage]) : 0;
}

// Typed values below the device minimum are raised to it; with no edit or an invalid stage the
// result is 0.
int CMouseDpiPanel::GetStageEditDpi(int stage) const {
    if (!ValidStage(stage) || !m_edit[stage]) return 0;
    return std::max(ParseEditNumber(m_edit[stage]->GetText()), m_minimumDpi);
}

void CMouseDpiPanel::ShowStageColour(int stage, std::uint8_t red, std::uint8_t green,
                                     std::uint8_t blue) {
    if (!ValidStage(stage) || !m_colour[stage]) return;
    constexpr UIColor kOpaque = 0xFF000000u;
    // Packs the colour as opaque ARGB. Example: red 255, green 128, blue 0 gives 0xFFFF8000.
    m_colour[stage]->SetBkColor(kOpaque | (UIColor{red} << 16) | (UIColor{green} << 8) | blue);
}

void CMouseDpiPanel::ShowPollingRate(int index) {
    // An out-of-range index falls back to option 0. Exactly one option ends up selected.
    if (index < 0 || index >= kReportRateCount) index = 0;
    for (int n = 0; n < kReportRateCount; ++n)
        if (m_polling[n]) m_polling[n]->Selected(n == index);
}

void CMouseDpiPanel::ShowPointerSpeed(int value) {
    if (m_pointerSpeed) m_pointerSpeed->SetValue(value);
}
int CMouseDpiPanel::GetPointerSpeed() const {
    return SliderValue(m_pointerSpeed);
}

void CMouseDpiPanel::ShowPointerPrecision(bool on) {
    if (m_pointerPrecision) m_pointerPrecision->Selected(on);
}
bool CMouseDpiPanel::GetPointerPrecision() const {
    return IsSelected(m_pointerPrecision);
}

void CMouseDpiPanel::ShowScroll(int page, int lines) {
    if (m_scrollPage) m_scrollPage->Selected(page != 0);
    if (m_scrollLines) m_scrollLines->SetValue(lines);
}
int CMouseDpiPanel::GetScrollPage() const {
    return IsSelected(m_scrollPage) ? 1 : 0;
}
int CMouseDpiPanel::GetScrollLines() const {
    return SliderValue(m_scrollLines);
}

void CMouseDpiPanel::ShowDoubleClick(int value) {
    if (m_doubleClick) m_doubleClick->SetValue(value);
}
int CMouseDpiPanel::GetDoubleClick() const {
    return SliderValue(m_doubleClick);
}

// Runs after the click, so the check already holds its new state. That state is shown again so the
// lock rule applies, and it is stored as the stage's active flag.
PanelOutcome OnStageCheckClicked(CMouseDpiPanel& panel, int stage, std::vector<DpiStage>& stages) {
    if (!ValidStage(stage)) return PanelOutcome::None;
    const bool enabled = panel.IsStageEnabled(stage);
    panel.ShowStageEnabled(stage, enabled);
    StageAt(stages, stage).active = enabled ? 1 : 0;
    return PanelOutcome::SaveAndWriteDevice;
}

// Only updates the edit and images while dragging. Nothing is stored until the value-changed
// notification arrives.
PanelOutcome OnStageSliderMoving(CMouseDpiPanel& panel, int stage) {
    panel.ShowStageDpi(stage, panel.GetStageSlider(stage));
    return PanelOutcome::None;
}

PanelOutcome OnStageSliderChanged(CMouseDpiPanel& panel, int stage, std::vector<DpiStage>& stages) {
    if (!ValidStage(stage)) return PanelOutcome::None;
    const int index = panel.GetStageSlider(stage);
    panel.ShowStageDpi(stage, index);
    // dpiX holds the slider index, not a DPI value; Show passes it back to ShowStageDpi as an
    // index.
    StageAt(stages, stage).dpiX = Half(index);
    return PanelOutcome::SaveAndWriteDevice;
}

PanelOutcome OnStageEditCommitted(CMouseDpiPanel& panel, int stage, std::vector<DpiStage>& stages) {
    if (!ValidStage(stage)) return PanelOutcome::None;
    // Example with step 100: typed 1650 becomes index 14, and the edit is rewritten to 1600.
    const int index = IndexOfDpi(panel.GetStageEditDpi(stage), panel.GetMinimumDpi());
    panel.ShowStageDpi(stage, index);
    StageAt(stages, stage).dpiX = Half(index);
    return PanelOutcome::SaveAndWriteDevice;
}

PanelOutcome OnPollingOptionClicked(CMouseDpiPanel& panel, int option, SystemValues& values) {
    if (option < 0 || option >= kReportRateCount) return PanelOutcome::None;
    panel.ShowPollingRate(option);
    // The polling index goes in the high half of the third value; the low half keeps the scroll
    // lines.
    values.third = SystemValues::Pack(SystemValues::Low(values.third), Half(option));
    return PanelOutcome::SaveAndWriteDevice;
}

// Pointer settings only update the saved profile (SaveProfile); unlike stage and polling changes,
// they never cause a device write.
PanelOutcome OnPointerControlChanged(CMouseDpiPanel& panel, PointerControl control,
                                     SystemValues& values) {
    using SV = SystemValues;
    switch (control) {
        case PointerControl::Speed:
            values.first = SV::Pack(SV::Low(values.first), Half(panel.GetPointerSpeed()));
            break;
        case PointerControl::Precision:
            values.second = SV::Pack(panel.GetPointerPrecision() ? 1 : 0, SV::High(values.second));
            break;
        case PointerControl::ScrollLines: {
            const int lines = panel.GetScrollLines();
            // Moving the lines slider clears the scroll-page option, both in the view and in the
            // high half of the second value.
            panel.ShowScroll(0, lines);
            values.second = SV::Pack(SV::Low(values.second), 0);
            values.third = SV::Pack(Half(lines), SV::High(values.third));
            break;
        }
        case PointerControl::ScrollPage:
            values.second = SV::Pack(SV::Low(values.second), Half(panel.GetScrollPage()));
            // The current lines are stored again with the page flag, so the third value matches
            // what the slider shows.
            values.third = SV::Pack(Half(panel.GetScrollLines()), SV::High(values.third));
            break;
        case PointerControl::DoubleClick:
            values.first = SV::Pack(Half(panel.GetDoubleClick()), SV::High(values.first));
            break;
    }
    return PanelOutcome::SaveProfile;
}

void ShowRawDpiWhileMoving(const CSliderUI* slider, CEditUI* edit) {
    // The edit shows the slider value minus one.
    if (slider && edit) edit->SetText(std::to_string(slider->GetValue() - 1));
}

void CommitRawDpiEdit(CEditUI* edit, CSliderUI* slider) {
    if (!edit) return;
    // Clamps to kRawDpiLowest..kRawDpiHighest, then writes the clamped value back to the edit and
    // the slider. Example: 9000 shows as 6500.
    const int dpi = std::clamp(ParseEditNumber(edit->GetText()), kRawDpiLowest, kRawDpiHighest);
    edit->SetText(std::to_string(dpi));
    if (slider) slider->SetValue(dpi);
}

// ---- The panel on the mouse page ----

CDpiPointerPanel::CDpiPointerPanel(CTavrinMouseDevice& mouse, CControlUI& page)
    : m_mouse(mouse), m_page(page) {}

void CDpiPointerPanel::Bind() {
    // Binds only once. While the page has no paint manager the panel stays unbound, and the next
    // Show or route tries again.
    if (m_bound || m_page.GetManager() == nullptr) return;
    m_view.Bind(*m_page.GetManager(), &m_page);
    m_bound = true;
}

void CDpiPointerPanel::Show() {
    Bind();
    // The ranges first: a value shown in a narrower range would be cut.
    if (m_mouse.DpiRangesKnown()) m_view.SetStageRanges(kTopDpiIndex, kDpiEditMax);
    m_view.SetDeviceLimits(m_mouse.DpiStep(), m_mouse.MinimumDpi());
    m_view.SetActiveStage(m_mouse.GetActiveStage());
    const std::vector<DpiStage>& stages = m_mouse.DpiStages();
    // Stages beyond kDpiStageCount are not shown. Each shown stage is marked enabled, which also
    // unlocks every check.
    const std::size_t shown = std::min(stages.size(), static_cast<std::size_t>(kDpiStageCount));
    for (std::size_t n = 0; n < shown; ++n) {
        m_view.ShowStageEnabled(static_cast<int>(n), true);
        m_view.ShowStageDpi(static_cast<int>(n), stages[n].dpiX);
        m_view.ShowStageColour(static_cast<int>(n), stages[n].red, stages[n].green, stages[n].blue);
    }
    using SV = SystemValues;
    const SystemValues& system = m_mouse.GetSystemValues();
    // System value layout: first holds speed (high half) and double-click (low half); second holds
    // precision (low) and scroll-page (high); third holds scroll lines (low) and polling rate
    // (high).
    m_view.ShowPointerSpeed(SV::High(system.first));
    m_view.ShowDoubleClick(SV::Low(system.first));
    m_view.ShowPointerPrecision(SV::Low(system.second) != 0);
    m_view.ShowScroll(SV::High(system.second), SV::Low(system.third));
    m_view.ShowPollingRate(SV::High(system.third));
}

void CDpiPointerPanel::OnPanelRoute(const PanelRoute& route) {
    if (!m_bound) Show();
    // The handlers work on copies; nothing reaches the mouse when the outcome is None.
    std::vector<DpiStage> stages = m_mouse.DpiStages();
    SystemValues values = m_mouse.GetSystemValues();
    const PanelOutcome outcome = Handle(route, stages, values);
    if (outcome == PanelOutcome::None) return;
    // Every stage in the copy is written back, not only the changed one, before the profile is
    // saved.
    for (std::size_t n = 0; n < stages.size(); ++n)
        m_mouse.SetDpiStage(static_cast<int>(n), stages[n]);
    m_mouse.SetSystemValues(values);
    m_mouse.SaveProfile();
    if (outcome == PanelOutcome::SaveAndWriteDevice) m_mouse.WriteStateRecord(0, 0, 1, 0, 0);
}

PanelOutcome CDpiPointerPanel::Handle(const PanelRoute& route, std::vector<DpiStage>& stages,
                                      SystemValues& values) {
    using namespace DpiPanelName;
    const std::string_view name = route.name;
    const int n = route.number;
    // Numbered controls match by name prefix, and route.number supplies the stage or option.
    // Unnamed combinations of type and name fall through to None.
    if (route.type == "selectchanged") {
        if (name.starts_with(StageCheck)) return OnStageCheckClicked(m_view, n, stages);
        if (name.starts_with(PollingOption)) return OnPollingOptionClicked(m_view, n, values);
        if (name == PointerPrecision)
            return OnPointerControlChanged(m_view, PointerControl::Precision, values);
        if (name == ScrollPage)
            return OnPointerControlChanged(m_view, PointerControl::ScrollPage, values);
    } else if (route.type == "valuechanged") {
        if (name.starts_with(StageSlider)) return OnStageSliderChanged(m_view, n, stages);
        if (name == PointerSpeed)
            return OnPointerControlChanged(m_view, PointerControl::Speed, values);
        if (name == ScrollLines)
            return OnPointerControlChanged(m_view, PointerControl::ScrollLines, values);
        if (name == DoubleClick)
            return OnPointerControlChanged(m_view, PointerControl::DoubleClick, values);
    } else if (route.type == "movevaluechanged") {
        if (name.starts_with(StageSlider)) return OnStageSliderMoving(m_view, n);
    } else if (route.type == "killfocus") {
        if (name.starts_with(StageEdit)) return OnStageEditCommitted(m_view, n, stages);
    }
    return PanelOutcome::None;
}
