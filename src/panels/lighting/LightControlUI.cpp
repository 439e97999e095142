/*
 * Binds the named skin controls of a device page's lighting panel, shows the device's light record
 * in them and turns each user change into a new record for the device. Attach stores the device,
 * binds the controls, stores the kind code and refreshes, and Refresh fills the mode lists for a
 * mouse model before showing the record. OnPanelRoute dispatches notifications by type and control
 * name to the On handlers. Most handlers read their control, call Release, show the value, copy
 * the device's current record, change a field and pass it to Commit. Built-in modes fill one combo
 * and custom mode i is record mode "built-in count + i", while ModeLayoutFor decides which areas a
 * mode enables.
 */
#include "panels/lighting/LightControlUI.h"

#include "ui/UIResource.h"

#include <memory>

#include "controls/NumberedName.h"
#include "device/TavrinUSBDevice.h"
#include "device/mouse/TavrinMouseDevice.h"
#include "panels/lighting/LightModeRules.h"
#include "profile/LightFiles.h"
#include "ui/UILib.h"

namespace {

constexpr std::string_view kClassName = "LightControlUI";
constexpr int kNoItem = -1;  // a combo without a selection
constexpr std::string_view kDirectionGroup = "deng_fx_";
constexpr int kModeItemHeight = 26;
constexpr std::uint32_t kOpaqueBlack = 0xFF000000u;

// Hidden modes still get an item, so item index and mode number stay equal.
std::unique_ptr<CControlUI> MakeModeItem(std::string_view name, bool visible) {
    auto item = std::make_unique<CListLabelElementUI>();
    item->SetText(name);
    item->SetFixedHeight(kModeItemHeight);
    item->SetVisible(visible);
    return item;
}

// One item per name, visible unless its flag is 0; names beyond the flags are always visible. With
// names A, B, C and flags {1, 0}, items A and C show and B is hidden. Custom modes pass no flags,
// so all of them show.
void FillCombo(CComboUI* combo, std::span<const std::string> names, std::span<const int> visible) {
    if (combo == nullptr) return;
    combo->RemoveAll();
    for (std::size_t i = 0; i < names.size(); ++i)
        combo->Add(MakeModeItem(names[i], i >= visible.size() || visible[i] != 0));
}

// An item the combo lacks leaves it without a selection.
void ShowItem(CComboUI* combo, int item) {
    if (combo == nullptr) return;
    if (!combo->SelectItem(item)) combo->SelectItem(kNoItem);
}

void Enable(CControlUI* control, bool enabled) {
    if (control != nullptr) control->SetEnabled(enabled);
}

// Byte extraction from ARGB: 0xFF336699 gives red 0x33, green 0x66 and blue 0x99.
std::uint8_t Red(std::uint32_t argb) {
    return static_cast<std::uint8_t>(argb >> 16);
}
std::uint8_t Green(std::uint32_t argb) {
    return static_cast<std::uint8_t>(argb >> 8);
}
std::uint8_t Blue(std::uint32_t argb) {
    return static_cast<std::uint8_t>(argb);
}

// Clamps to 0..kMaxColourComponent before narrowing, so -5 becomes 0; brightness and speed go
// through it as well as colours.
std::uint8_t Level(int value) {
    return static_cast<std::uint8_t>(std::clamp(value, 0, kMaxColourComponent));
}

}  // namespace

std::string_view CLightControlUI::GetClass() const {
    return kClassName;
}

// Attach and Refresh can bind again, so binding here only makes the controls usable before a
// device arrives.
void CLightControlUI::DoInit() {
    BindControls();
}

// ---- Binding ----

template <class T>
T* CLightControlUI::Find(std::string_view name) {
    return FindNamedAs<T>(name);
}

// A control missing from the skin leaves its pointer null, and the Show and Get methods then do
// nothing or return their fallback.
void CLightControlUI::BindControls() {
    using namespace LightPanelName;
    m_modes = Find<CComboUI>(ModeCombo);
    m_customModes = Find<CComboUI>(CustomCombo);
    m_customModeArea = Find<CControlUI>(CustomModeArea);
    m_brightness = Find<CSliderUI>(BrightnessSlider);
    m_speed = Find<CSliderUI>(SpeedSlider);
    m_edits = {Find<CEditUI>(RedEdit), Find<CEditUI>(GreenEdit), Find<CEditUI>(BlueEdit)};
    m_palette = Find<CColorPaletteUI>(Palette);
    m_colourButton = Find<CControlUI>(ColourButton);
    m_multicolour = Find<COptionUI>(Multicolour);
    m_left = Find<COptionUI>(DirectionLeft);
    m_right = Find<COptionUI>(DirectionRight);
    m_sameMode = Find<CControlUI>(SameMode);
    m_effectArea = Find<CControlUI>(EffectArea);
    m_colourArea = Find<CControlUI>(ColourArea);
    m_paletteArea = Find<CControlUI>(PaletteArea);
    m_brightnessArea = Find<CControlUI>(BrightnessArea);
    m_speedArea = Find<CControlUI>(SpeedArea);
    m_directionArea = Find<CControlUI>(DirectionArea);
    m_customArea = Find<CControlUI>(CustomArea);
    // Another device page's panel in the same window must not clear these options.
    const std::string group =
        std::string(kDirectionGroup) + std::to_string(reinterpret_cast<std::uintptr_t>(this));
    // The group is the prefix followed by this panel's address in decimal, so each panel instance
    // gets its own pair.
    for (COptionUI* option : {m_left, m_right})
        if (option != nullptr) option->SetGroup(group);
    // Lets Refresh bind lazily when it runs before DoInit or Attach.
    m_bound = true;
}

// Slots follow the order filled in BindControls: red, green, blue.
CEditUI* CLightControlUI::EditOf(ColourComponent component) const {
    switch (component) {
        case ColourComponent::Red:
            return m_edits[0];
        case ColourComponent::Green:
            return m_edits[1];
        case ColourComponent::Blue:
            return m_edits[2];
    }
    return nullptr;
}

// ---- What the page calls ----

void CLightControlUI::Attach(CTavrinUSBDevice& device) {
    // The device must be set before SetKind and Refresh, and the kind before Refresh, because
    // showing the record applies the layout for that kind.
    m_device = &device;
    BindControls();
    SetKind(device.GetKindCode());
    Refresh();
}

void CLightControlUI::Refresh() {
    if (m_device == nullptr) return;
    if (!m_bound) BindControls();
    // Only mouse models supply mode names here; for other devices the combos keep their items and
    // only the record is shown again.
    if (auto* mouse = dynamic_cast<CTavrinMouseDevice*>(m_device)) {
        InitModes(mouse->BuiltInModeNames(), mouse->BuiltInModeVisible(), kMouseLightLevelMax,
                  kMouseLightLevelMax);
        InitCustomModes(mouse->CustomModeNames());
    }
    ShowLightInfo(Record());
}

int CLightControlUI::BuiltInModeCount() const {
    // Takes the count from the device index; when that gives 0 or less, or there is no device, the
    // built-in combo's item count stands in. With a count of 10, custom item 2 is mode 12.
    const int count = m_device != nullptr ? ::BuiltInModeCount(m_device->GetDeviceIndex()) : 0;
    return count > 0 ? count : (m_modes != nullptr ? m_modes->GetCount() : 0);
}

// ---- Showing and reading ----

std::string BuiltInModeText(std::string_view name) {
    // "Wave-Left Fast" gives the key "light_mode_Wave_Left_Fast"; without a language text the raw
    // name is shown.
    std::string key = "light_mode_";
    for (const char c : name) key += (c == ' ' || c == '-') ? '_' : c;
    return CResourceManager::Instance().FindLanguageText(key).value_or(std::string(name));
}

void CLightControlUI::InitModes(std::span<const std::string> names, std::span<const int> visible,
                                int brightnessMax, int speedMax) {
    std::vector<std::string> shown;
    shown.reserve(names.size());
    for (const std::string& name : names) shown.push_back(BuiltInModeText(name));
    FillCombo(m_modes, shown, visible);
    if (m_brightness != nullptr) m_brightness->SetMaxValue(brightnessMax);
    if (m_speed != nullptr) m_speed->SetMaxValue(speedMax);
}

void CLightControlUI::InitCustomModes(std::span<const std::string> names) {
    FillCombo(m_customModes, names, {});
    // Without custom modes there is nothing to choose there.
    if (m_customModeArea != nullptr) m_customModeArea->SetVisible(!names.empty());
}

void CLightControlUI::ShowLightInfo(const LightRecord& record) {
    const int builtIn = BuiltInModeCount();
    // The record's mode selects in only one combo: with 10 built-in modes, mode 3 selects built-in
    // item 3 and clears the custom combo, while mode 12 clears the built-in combo and selects
    // custom item 2.
    ShowItem(m_modes, record.mode < builtIn ? record.mode : kNoItem);
    ShowItem(m_customModes, record.mode >= builtIn ? record.mode - builtIn : kNoItem);
    ShowBrightness(record.brightness);
    ShowSpeed(record.speed);
    ShowColour(record);
    ShowMulticolour(record.multiColour != 0);
    ShowDirection(record.direction);
    // The layout comes last so the enabled areas match the mode just shown.
    ApplyModeLayout(record.mode);
}

void CLightControlUI::ShowColour(const LightRecord& record) {
    ShowColourText(ColourComponent::Red, std::to_string(record.red));
    ShowColourText(ColourComponent::Green, std::to_string(record.green));
    ShowColourText(ColourComponent::Blue, std::to_string(record.blue));
    ShowPaletteColour(OpaqueColour(record.red, record.green, record.blue));
}

void CLightControlUI::ShowMode(int mode) {
    ShowItem(m_modes, mode);
    ApplyModeLayout(mode);
}

int CLightControlUI::GetMode() const {
    return m_modes != nullptr ? m_modes->GetCurSel() : kNoItem;
}

void CLightControlUI::ShowCustomMode(int index) {
    ShowItem(m_customModes, index);
    // The layout takes the combined mode number, not the custom index.
    ApplyModeLayout(BuiltInModeCount() + index);
}

int CLightControlUI::GetCustomMode() const {
    return m_customModes != nullptr ? m_customModes->GetCurSel() : kNoItem;
}

void CLightControlUI::ShowBrightness(int level) {
    if (m_brightness != nullptr) m_brightness->SetValue(level);
}

int CLightControlUI::GetBrightness() const {
    return m_brightness != nullptr ? m_brightness->GetValue() : 0;
}

void CLightControlUI::ShowSpeed(int level) {
    if (m_speed != nullptr) m_speed->SetValue(level);
}

int CLightControlUI::GetSpeed() const {
    return m_speed != nullptr ? m_speed->GetValue() : 0;
}

void CLightControlUI::ShowColourText(ColourComponent component, std::string_view text) {
    CEditUI* edit = EditOf(component);
    // OnColourEdited writes the normalised value back through here, so "  07" is replaced by "7"
    // and an unchanged "7" is left alone.
    if (edit != nullptr && edit->GetText() != text) edit->SetText(text);
}

std::string CLightControlUI::GetColourText(ColourComponent component) const {
    const CEditUI* edit = EditOf(component);
    return edit != nullptr ? edit->GetText() : std::string();
}

void CLightControlUI::ShowPaletteColour(std::uint32_t argb) {
    if (m_palette != nullptr) m_palette->SetSelectColor(argb);
    if (m_colourButton != nullptr) m_colourButton->SetBkColor(argb);
}

std::uint32_t CLightControlUI::GetPaletteColour() const {
    return m_palette != nullptr ? m_palette->GetSelectColor() : kOpaqueBlack;
}

std::uint32_t CLightControlUI::GetSwatchColour(int swatch) {
    const CControlUI* control = Find<CControlUI>(MakeNumberedName(LightPanelName::Swatch, swatch));
    // A missing swatch yields 0, which a click turns into red, green and blue of 0.
    return control != nullptr ? control->GetBkColor() : 0;
}

void CLightControlUI::ShowMulticolour(bool on) {
    if (m_multicolour != nullptr) m_multicolour->Selected(on);
}

bool CLightControlUI::GetMulticolour() const {
    return m_multicolour != nullptr && m_multicolour->IsSelected();
}

void CLightControlUI::ShowDirection(int direction) {
    // Any nonzero direction selects left; only 0 selects right.
    if (m_left != nullptr) m_left->Selected(direction != 0);
    if (m_right != nullptr) m_right->Selected(direction == 0);
}

void CLightControlUI::ShowSameMode(bool wanted) {
    if (m_sameMode != nullptr) m_sameMode->SetVisible(wanted && m_sameModeAllowed);
}

void CLightControlUI::ApplyModeLayout(int mode) {
    // Kinds without a layout leave every area as it was.
    const std::optional<ModeLayout> layout = ModeLayoutFor(m_kind, mode);
    if (!layout) return;
    const LightAreas& areas = layout->areas;
    Enable(m_effectArea, areas.effect);
    Enable(m_multicolour, areas.multicolour);
    Enable(m_colourArea, areas.colour);
    Enable(m_paletteArea, areas.palette);
    Enable(m_brightnessArea, areas.brightness);
    Enable(m_speedArea, areas.speed);
    // Direction, same mode and the custom area are only touched when the layout says so.
    if (layout->setsDirection) Enable(m_directionArea, areas.direction);
    if (layout->setsSameMode) ShowSameMode(areas.sameMode);
    if (layout->customArea && m_customArea != nullptr)
        m_customArea->SetVisible(*layout->customArea);
}

void CLightControlUI::SetSameModeAllowed(bool allowed) {
    m_sameModeAllowed = allowed;
    // With a device the record's mode is used, because the built-in combo reads -1 while a custom
    // mode is chosen.
    ApplyModeLayout(m_device != nullptr ? Record().mode : GetMode());
}

// ---- Reactions to the user ----

void CLightControlUI::OnPanelRoute(PanelKind kind, const PanelRoute& route) {
    using namespace LightPanelName;
    // Visible-entry and shared-lighting routes work without a device; all others need one.
    if (kind != PanelKind::Lighting) return;
    if (route.type == kVisibleEntriesRouteType) return OnVisibleEntries(route.number);
    if (route.type == kLightingSharedRouteType) return ShowLightInfo(Record());
    if (m_device == nullptr) return;
    const std::string_view name = route.name;
    if (route.type == "itemselect") {
        if (name == ModeCombo) OnModeChosen();
        if (name == CustomCombo) OnCustomModeChosen();
    } else if (route.type == "valuechanged") {
        if (name == BrightnessSlider) OnBrightnessChanged();
        if (name == SpeedSlider) OnSpeedChanged();
    } else if (route.type == "colorchanged") {
        if (name == Palette) OnPaletteChanged();
    } else if (route.type == "killfocus") {
        if (name == RedEdit) OnColourEdited(ColourComponent::Red);
        if (name == GreenEdit) OnColourEdited(ColourComponent::Green);
        if (name == BlueEdit) OnColourEdited(ColourComponent::Blue);
    } else if (route.type == "selectchanged") {
        if (name == Multicolour) OnMulticolourChanged();
        // route.number carries the direction value for either option.
        if (name == DirectionLeft || name == DirectionRight) OnDirectionChosen(name, route.number);
    } else if (route.type == "click") {
        if (name.starts_with(Swatch)) OnSwatchClicked(route.number);
        if (name == SameMode) OnSameMode(route.host);
    }
}

LightRecord CLightControlUI::Record() const {
    // Without a device an empty record is shown.
    return m_device != nullptr ? m_device->GetLightRecord() : LightRecord{};
}

void CLightControlUI::Release() {
    m_device->Light().SetSyncLight(0);
}

void CLightControlUI::Commit(const LightRecord& record) {
    // The record goes to the model as three words, is saved to the profile and is then applied.
    const LightRecord::Words words = record.ToWords();
    m_device->SetLightInfo(words.first, words.second, words.third);
    m_device->SaveProfile();
    m_device->ApplyLightInfo();
    m_device->WriteStateRecord(0, 0, 1, 0, 0);
}

void CLightControlUI::OnModeChosen() {
    const int mode = GetMode();
    // -1 means nothing is selected, so nothing is committed.
    if (mode < 0) return;
    Release();
    ShowMode(mode);
    // A built-in mode now rules, so the custom combo loses its selection.
    ShowItem(m_customModes, kNoItem);
    LightRecord record = Record();
    record.mode = static_cast<std::uint8_t>(mode);
    Commit(record);
}

void CLightControlUI::OnCustomModeChosen() {
    const int index = GetCustomMode();
    const int mode = BuiltInModeCount() + index;
    // With 10 built-in modes, index 3 gives mode 13; a mode above 255 would not fit the record's
    // byte and is ignored.
    if (index < 0 || mode > UINT8_MAX) return;
    Release();
    ShowItem(m_modes, kNoItem);
    ShowCustomMode(index);
    LightRecord record = Record();
    record.mode = static_cast<std::uint8_t>(mode);
    Commit(record);
}

void CLightControlUI::OnBrightnessChanged() {
    const int level = GetBrightness();
    Release();
    ShowBrightness(level);
    LightRecord record = Record();
    record.brightness = Level(level);
    Commit(record);
}

void CLightControlUI::OnSpeedChanged() {
    const int level = GetSpeed();
    Release();
    ShowSpeed(level);
    LightRecord record = Record();
    record.speed = Level(level);
    Commit(record);
}

void CLightControlUI::OnPaletteChanged() {
    const std::uint32_t colour = GetPaletteColour();
    LightRecord record = Record();
    record.red = Red(colour);
    record.green = Green(colour);
    record.blue = Blue(colour);
    // Picking a single colour also turns multicolour off, in the record and in the checkbox.
    record.multiColour = 0;
    Release();
    ShowColour(record);
    ShowMulticolour(false);
    Commit(record);
}

void CLightControlUI::OnColourEdited(ColourComponent component) {
    // The text becomes 0..kMaxColourComponent: "abc" gives 0 and an out-of-range number gives the
    // maximum, and the edit then shows that value.
    const int value = ParseColourComponent(GetColourText(component));
    ShowColourText(component, std::to_string(value));
    LightRecord record = Record();
    switch (component) {
        case ColourComponent::Red:
            record.red = Level(value);
            break;
        case ColourComponent::Green:
            record.green = Level(value);
            break;
        case ColourComponent::Blue:
            record.blue = Level(value);
            break;
    }
    record.multiColour = 0;
    Release();
    ShowMulticolour(false);
    ShowPaletteColour(OpaqueColour(record.red, record.green, record.blue));
    Commit(record);
}

// A swatch keeps the shared effect running: it only changes the colour.
void CLightControlUI::OnSwatchClicked(int swatch) {
    const std::uint32_t colour = GetSwatchColour(swatch);
    LightRecord record = Record();
    record.red = Red(colour);
    record.green = Green(colour);
    record.blue = Blue(colour);
    record.multiColour = 0;
    ShowColour(record);
    ShowMulticolour(false);
    Commit(record);
}

void CLightControlUI::OnMulticolourChanged() {
    const bool on = GetMulticolour();
    LightRecord record = Record();
    if ((record.multiColour != 0) == on) return;  // shown from the record, not the user
    Release();
    record.multiColour = on ? 1 : 0;
    Commit(record);
}

// Both options notify when one is picked; only the picked one counts.
void CLightControlUI::OnDirectionChosen(std::string_view name, int direction) {
    const COptionUI* option = name == LightPanelName::DirectionLeft ? m_left : m_right;
    // Ignores the notification of the option that was unpicked and any negative direction.
    if (option == nullptr || !option->IsSelected() || direction < 0) return;
    LightRecord record = Record();
    // No commit when the record already has this direction.
    if (record.direction == direction) return;
    Release();
    ShowDirection(direction);
    record.direction = static_cast<std::uint8_t>(direction);
    Commit(record);
}

void CLightControlUI::OnSameMode(IPanelHost* host) {
    const LightRecord record = Record();
    // Only modes with a common type can be shared; a mouse in mode 3 has none, so nothing happens.
    const std::optional<int> type = CommonTypeOfMode(m_kind, record.mode);
    if (host == nullptr || !type) return;
    host->ShareLighting(record, *type);
}

void CLightControlUI::OnVisibleEntries(int count) {
    // With fewer than kSameModeEntryCount visible entries, the button is hidden and any shared
    // effect is released when a device is attached.
    const bool allowed = count >= kSameModeEntryCount;
    SetSameModeAllowed(allowed);
    if (!allowed && m_device != nullptr) Release();
}
