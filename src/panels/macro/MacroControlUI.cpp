/*
 * Runs the macro panel. Bind finds the named controls once. Attach points the panel at a device's
 * macro folder and list file, then fills the name list from the store. Each step row carries its
 * step as single-line JSON in its user data, so TakeRowsIntoSteps can read rows and typed delays
 * back into m_steps before any change. ShowEdits then replays the model's queued edits onto the
 * rows, and SaveSteps writes the steps to the store. OnPanelRoute dispatches host routes: clicks
 * go through kClickCommands, menu items go to recording or mouse-step insertion, and captured
 * input reaches the step model only while a recording runs.
 */
#include "panels/macro/MacroControlUI.h"

#include <json/writer.h>

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <optional>

#include "device/TavrinUSBDevice.h"
#include "model/KeyFunctionTables.h"
#include "panels/KeySaveToDevice.h"
#include "panels/macro/MacroStepName.h"
#include "platform/Events.h"
#include "profile/MacroStore.h"
#include "ui/UILib.h"

namespace {

// Route type of step-menu items; the item name is tried first as a recording item, then as a mouse
// item.
constexpr std::string_view kMenuCommandRoute = "menucommand";

// Language keys of the messages and of the texts the panel sets.
constexpr std::string_view kTextConfirmDelete = "message_text_4";
constexpr std::string_view kTextConfirmAssignedDelete = "message_text_2";
constexpr std::string_view kTextNameTaken = "message_text_5";
constexpr std::string_view kTextImportRefused = "macro_import_refused_text";
constexpr std::string_view kTextExportFailed = "macro_export_failed_text";
constexpr std::string_view kTextStepsFull = "macro_full_text";
constexpr std::string_view kTextMacrosFull = "macro_list_full_text";
constexpr std::string_view kTextPress = "macro_press_text";
constexpr std::string_view kTextRelease = "macro_release_text";
constexpr std::string_view kTipDelay = "macro_delay_tip";

// One filter serves both the import open dialog and the export save dialog.
constexpr std::string_view kMacroFileFilter = "Macro Files(*.mac)";

// Step rows.
constexpr int kRowHeight = 30;
// Geometry of each step row built by MakeStepRow; the delay edit's size and character limit follow
// below.
constexpr int kRowChildPadding = 6;
constexpr UIRect kRowInset{8, 0, 8, 0};
constexpr int kNumberWidth = 30;
constexpr int kDirectionWidth = 56;
constexpr int kDelayEditWidth = 64;
constexpr int kDelayEditHeight = 25;
constexpr int kDelayEditChars = 6;
constexpr UIColor kRaisedColour = 0xFF2A2E37;

// The step menu's recording items: where they record and how they take delays.
enum class MenuDelay { Recorded, Constant, Ignored };
// A recording menu item: where captured steps go and which delay mode the capture uses.
struct RecordMenuRow {
    std::string_view item;
    CaptureFor purpose;
    MenuDelay delay;
};
// "Recorded" rows take the delay mode from the panel's constant-time option, the same way the
// start button does. Only the last row replaces the selected step; the others insert before or
// after it.
constexpr RecordMenuRow kRecordMenu[] = {
    {"redio_previous_record_time", CaptureFor::MacroInsertBefore, MenuDelay::Recorded},
    {"redio_previous_constant_time", CaptureFor::MacroInsertBefore, MenuDelay::Constant},
    {"redio_previous_ignore_time", CaptureFor::MacroInsertBefore, MenuDelay::Ignored},
    {"redio_later_record_time", CaptureFor::MacroInsertAfter, MenuDelay::Recorded},
    {"redio_later_constant_time", CaptureFor::MacroInsertAfter, MenuDelay::Constant},
    {"redio_later_ignore_time", CaptureFor::MacroInsertAfter, MenuDelay::Ignored},
    {"macro_action_edit", CaptureFor::MacroReplace, MenuDelay::Ignored},
};

// The step menu's mouse items: rows of the mouse event table, a click is both.
struct MouseMenuRow {
    std::string_view item;
    std::size_t firstRow;
    std::size_t rows;
};
// firstRow and rows pick a run of kMouseEventRows. A click inserts both of its rows, so
// "right_click" inserts row 2, then row 3.
constexpr MouseMenuRow kMouseMenu[] = {
    {"left_down", 0, 1},    {"left_up", 1, 1},      {"left_click", 0, 2},  {"right_down", 2, 1},
    {"right_up", 3, 1},     {"right_click", 2, 2},  {"middle_down", 4, 1}, {"middle_up", 5, 1},
    {"middle_click", 4, 2}, {"forward_down", 6, 1}, {"forward_up", 7, 1},  {"forward_click", 6, 2},
    {"back_down", 8, 1},    {"back_up", 9, 1},      {"back_click", 8, 2},
};

// Size of moveEdits. Direction d reads the edit at index d and the event row kFirstMouseMoveRow +
// d.
constexpr std::size_t kMoveDirections = 4;  // left, right, up, down: rows 10..13

// An empty key gives empty text without a lookup, and a key the language lacks also gives empty
// text.
std::string Translated(std::string_view key) {
    if (key.empty()) return {};
    return CResourceManager::Instance().FindLanguageText(key).value_or(std::string());
}

// Leading decimal digits, limited to `highest`; anything else reads as 0.
int ReadUnsigned(std::string_view text, int highest) {
    // from_chars stops at the first non-digit, so "12ms" reads 12. Empty text, a leading sign or a
    // leading space is invalid_argument and reads 0. A number too long for unsigned long long
    // gives `highest`; with highest 255, "300" gives 255.
    unsigned long long value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error == std::errc::result_out_of_range) return highest;
    if (error != std::errc()) return 0;
    return static_cast<int>(std::min<unsigned long long>(value, static_cast<unsigned>(highest)));
}

// Null-tolerant helpers, so any control the layout lacks is simply skipped.
void Enable(CControlUI* control, bool enabled) {
    if (control != nullptr) control->SetEnabled(enabled);
}

void Show(CControlUI* control, bool visible) {
    if (control != nullptr) control->SetVisible(visible);
}

void Tell(IPanelHost* host, std::string_view textKey) {
    if (host != nullptr) host->Tell(textKey);
}

// With no host nothing is confirmed, so a deletion that needs confirming does not happen.
bool Confirmed(IPanelHost* host, std::string_view textKey) {
    return host != nullptr && host->Confirm(textKey);
}

// Finds the delay edit by name, not by position. A child so named that is not an edit gives null.
CEditUI* DelayEditOf(const CContainerUI& row) {
    for (int i = 0; i < row.GetCount(); ++i) {
        CControlUI* child = row.GetItemAt(i);
        if (child->GetName() == MacroPanelName::StepDelay) return dynamic_cast<CEditUI*>(child);
    }
    return nullptr;
}

// The return after the switch covers values outside the enumerators.
std::string_view NameStyleOf(StepNameStyle style) {
    switch (style) {
        case StepNameStyle::Keyboard:
            return MacroPanelStyle::KeyboardName;
        case StepNameStyle::Mouse:
            return MacroPanelStyle::MouseName;
    }
    return MacroPanelStyle::MouseName;
}

// Empty parts are skipped, so no doubled or trailing space appears; ("Key", "") gives "Key".
std::string Joined(std::string_view first, std::string_view second) {
    if (first.empty()) return std::string(second);
    if (second.empty()) return std::string(first);
    return std::string(first) + " " + std::string(second);
}

}  // namespace

// Empty indentation keeps the JSON on one line for the row's user data; TakeRowsIntoSteps parses
// it back with ParseMacroFileText and ReadMacroEvent.
std::string StepRowData(const MacroEvent& step) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "";
    return Json::writeString(builder, MacroEventToJson(step, DelayForm::Text));
}

// Any pointer may be null when the layout has no such control. HasLists checks only the two lists,
// so the other members are checked where they are used.
struct CMacroControlUI::Controls {
    CListUI* names = nullptr;
    CListUI* steps = nullptr;
    CControlUI* stepArea = nullptr;
    CEditUI* nameEdit = nullptr;
    CControlUI* nameTab = nullptr;
    CControlUI* stepEditTab = nullptr;
    CControlUI* delayTab = nullptr;
    CButtonUI* start = nullptr;
    CButtonUI* stop = nullptr;
    COptionUI* constantTime = nullptr;
    CEditUI* constantEdit = nullptr;
    std::array<CEditUI*, kMoveDirections> moveEdits{};
};

// Click names mapped to handlers for RunCommand. The stop button is absent because OnPanelRoute
// handles it before the recording guard.
const CMacroControlUI::CommandRow CMacroControlUI::kClickCommands[] = {
    {"macro_btn_name_add", &CMacroControlUI::AddMacro},
    {"macro_btn_name_sub", &CMacroControlUI::DeleteMacro},
    {"macro_btn_name_edit", &CMacroControlUI::RenameMacro},
    {"macro_btn_save", &CMacroControlUI::SaveMacro},
    {"macro_btn_cancel", &CMacroControlUI::RevertMacro},
    {"macro_btn_import", &CMacroControlUI::ImportMacro},
    {"macro_btn_export", &CMacroControlUI::ExportMacro},
    {"macro_btn_up", &CMacroControlUI::MoveUp},
    {"macro_btn_down", &CMacroControlUI::MoveDown},
    {"macro_btn_uptop", &CMacroControlUI::MoveTop},
    {"macro_btn_downbottom", &CMacroControlUI::MoveBottom},
    {"macro_btn_delete", &CMacroControlUI::DeleteStep},
    {"macro_btn_deleteall", &CMacroControlUI::DeleteAllSteps},
    {"macro_inset_moveleftkey_btn", &CMacroControlUI::InsertMoveLeft},
    {"macro_inset_moverightkey_btn", &CMacroControlUI::InsertMoveRight},
    {"macro_inset_moveupkey_btn", &CMacroControlUI::InsertMoveUp},
    {"macro_inset_movedownkey_btn", &CMacroControlUI::InsertMoveDown},
    {"macro_btn_starredio", &CMacroControlUI::StartRecording},
};

// The lambda reads m_clock at each call, so a clock later given to SetClock reaches the step model
// as well.
CMacroControlUI::CMacroControlUI() : m_clock(TickCount), m_steps([this] { return m_clock(); }) {}

CMacroControlUI::~CMacroControlUI() = default;

std::string_view CMacroControlUI::GetClass() const {
    return "MacroControlUI";
}

// Also the clock against which StopsOnHeldEscape times a held Escape.
void CMacroControlUI::SetClock(MillisecondClock clock) {
    m_clock = std::move(clock);
}

// Folder and list file must be set before anything calls Store(). Without both lists the panel
// stays bound but unfilled.
void CMacroControlUI::Attach(CTavrinUSBDevice& device) {
    m_device = &device;
    m_folder = device.GetProfileFolder();
    m_listFile = MacroListFileName(device.GetKindName());
    Bind();
    if (!HasLists()) return;
    ShowConstantDelay();
    LoadMacroList();
    ShowSelectedMacro();
}

// Runs only once; later calls return at once. ShowRecording(false) starts the panel with the start
// button shown and the stop button hidden.
void CMacroControlUI::Bind() {
    if (m_controls) return;
    m_controls = std::make_unique<Controls>();
    using namespace MacroPanelName;
    Controls& c = *m_controls;
    c.names = FindNamedAs<CListUI>(NameList);
    c.steps = FindNamedAs<CListUI>(StepList);
    c.stepArea = FindNamed(StepArea);
    c.nameEdit = FindNamedAs<CEditUI>(NameEdit);
    c.nameTab = FindNamed(NameTab);
    c.stepEditTab = FindNamed(StepEditTab);
    c.delayTab = FindNamed(DelayTab);
    c.start = FindNamedAs<CButtonUI>(StartRecord);
    c.stop = FindNamedAs<CButtonUI>(StopRecord);
    c.constantTime = FindNamedAs<COptionUI>(ConstantTime);
    c.constantEdit = FindNamedAs<CEditUI>(ConstantTimeEdit);
    c.moveEdits = {FindNamedAs<CEditUI>(MoveLeftEdit), FindNamedAs<CEditUI>(MoveRightEdit),
                   FindNamedAs<CEditUI>(MoveUpEdit), FindNamedAs<CEditUI>(MoveDownEdit)};
    ShowRecording(false);
}

bool CMacroControlUI::HasLists() const {
    return m_controls && m_controls->names != nullptr && m_controls->steps != nullptr;
}

// A new CMacroStore is built from the folder and list file on each call.
CMacroStore CMacroControlUI::Store() const {
    return CMacroStore(m_folder, m_listFile);
}

// Returns the store index of the selected name row, or -1 when nothing is selected, the row has no
// Guid, or the Guid is gone. If row 2 is selected but store entry 2 has another Guid, the search
// over the list returns the matching index instead.
int CMacroControlUI::SelectedMacro() const {
    if (!m_controls || m_controls->names == nullptr) return -1;
    const int row = m_controls->names->GetCurSel();
    const CControlUI* item = m_controls->names->GetItemAt(row);
    if (item == nullptr || item->GetUserData().empty()) return -1;
    const std::string& guid = item->GetUserData();
    const std::vector<MacroInfo> macros = Store().List();
    // Rows follow the store's order; the Guid finds the macro should the file differ.
    if (row < static_cast<int>(macros.size()) && macros[static_cast<std::size_t>(row)].guid == guid)
        return row;
    const auto found = std::ranges::find(macros, guid, &MacroInfo::guid);
    return found == macros.end() ? -1 : static_cast<int>(found - macros.begin());
}

// ---- Routes ----

void CMacroControlUI::OnPanelRoute(PanelKind kind, const PanelRoute& route) {
    // Bind repeats here so a route arriving first still finds the controls; it does nothing once
    // bound.
    if (kind != PanelKind::Macro || !HasDevice()) return;
    Bind();
    if (!HasLists()) return;
    if (route.type == kCapturedKeyRouteType || route.type == kCapturedMouseRouteType)
        return OnCaptured(route);
    if (route.type == kRecordingRouteType) {
        // The capture ended without our stop button: the controls come back all the same.
        if (route.number == 0 && IsRecording()) {
            EndRecording();
            SaveSteps();
        }
        return;
    }
    // Checked before the recording guard below; otherwise the stop button could not act during a
    // recording.
    if (route.type == "click" && route.name == MacroPanelName::StopRecord)
        return StopRecording(route.host);
    // Nothing else changes the macros while a recording runs.
    if (IsRecording()) return;
    if (route.type == "click") {
        RunCommand(kClickCommands, route.name, route.host);
    } else if (route.type == kMenuCommandRoute) {
        // A name that is neither a recording item nor a mouse item is ignored.
        if (!StartFromMenu(route.name, route.host)) InsertMenuSteps(route.name, route.host);
    } else if (route.type == "itemselect" && route.name == MacroPanelName::NameList) {
        ShowSelectedMacro();
    } else if (route.type == "killfocus" && route.name == MacroPanelName::StepDelay) {
        // Leaving a delay edit stores the typed delay at once.
        SaveSteps();
    }
}

// Returns false for a name with no row. The matched member handler runs on this panel with the
// host.
bool CMacroControlUI::RunCommand(std::span<const CommandRow> rows, std::string_view name,
                                 IPanelHost* host) {
    const auto row = std::ranges::find(rows, name, &CommandRow::name);
    if (row == rows.end()) return false;
    (this->*(row->command))(host);
    return true;
}

void CMacroControlUI::DoEvent(TEventUI& event) {
    // The timer is killed at its first tick, so each SetTimer in OnCaptured yields one scroll.
    if (event.type == UIEventType::Timer && event.wParam == kStepScrollTimer) {
        if (m_manager != nullptr) m_manager->KillTimer(this, kStepScrollTimer);
        ScrollToNewStep();
        return;
    }
    CVerticalLayoutUI::DoEvent(event);
}

void CMacroControlUI::ReloadText() {
    CVerticalLayoutUI::ReloadText();
    // Rows are read back first so typed delays survive the rebuild.
    if (!m_controls || m_controls->steps == nullptr) return;
    // Step names are plain texts taken from the language: they are set again.
    TakeRowsIntoSteps();
    RebuildRows();
}

// ---- Macros ----

void CMacroControlUI::LoadMacroList() {
    m_controls->names->RemoveAll();
    for (const MacroInfo& info : Store().List()) AddNameRow(info);
}

// The Guid in user data is what SelectedMacro matches against the store.
void CMacroControlUI::AddNameRow(const MacroInfo& info) {
    auto row = std::make_unique<CListLabelElementUI>();
    row->SetText(info.name);
    row->SetUserData(info.guid);
    row->SetFixedHeight(kRowHeight);
    m_controls->names->Add(std::move(row));
}

void CMacroControlUI::SelectAndShowMacro(int row) {
    m_controls->names->SelectItem(row);
    ShowSelectedMacro();
}

void CMacroControlUI::ShowSelectedMacro() {
    const int index = SelectedMacro();
    // With no macro selected, the step area is disabled and the step list is emptied.
    Enable(m_controls->stepArea, index >= 0);
    m_steps.Load(index >= 0 ? Store().Events(index) : std::vector<MacroEvent>());
    ShowEdits();
}

void CMacroControlUI::AddMacro(IPanelHost* host) {
    CListUI& names = *m_controls->names;
    // The limit counts the rows in the name list. A failed store add (index below 0) changes
    // nothing.
    if (names.GetCount() >= kMaxMacros) return Tell(host, kTextMacrosFull);
    CMacroStore store = Store();
    const int index = store.Add();
    if (index < 0) return;
    AddNameRow(store.List()[static_cast<std::size_t>(index)]);
    // The new name row is selected as the last row and its steps shown, and other panels refresh
    // to see the new macro.
    SelectAndShowMacro(names.GetCount() - 1);
    m_device->RefreshPanels();
}

void CMacroControlUI::DeleteMacro(IPanelHost* host) {
    const int index = SelectedMacro();
    if (index < 0 || !Confirmed(host, kTextConfirmDelete)) return;
    // A macro some key uses needs a second confirmation; refusing either one leaves everything as
    // it was.
    if (m_device->UsesMacro(index) && !Confirmed(host, kTextConfirmAssignedDelete)) return;
    // Keys name macros by index: they follow before the macro leaves the store.
    const bool keysChanged = m_device->RenumberMacroKeys(index);
    Store().Delete(index);
    CListUI& names = *m_controls->names;
    names.RemoveAt(names.GetCurSel());
    // The step rows are cleared before the next selection, which is the first remaining macro or
    // none.
    m_steps.Load({});
    ShowEdits();
    SelectAndShowMacro(names.GetCount() > 0 ? 0 : -1);
    m_device->RefreshPanels();
    // The device is written only when renumbering changed keys.
    if (keysChanged) SaveKeysToDevice(*m_device, host);
}

void CMacroControlUI::RenameMacro(IPanelHost* host) {
    const int index = SelectedMacro();
    CEditUI* edit = m_controls->nameEdit;
    if (index < 0 || edit == nullptr) return;
    const std::string name = edit->GetText();
    if (name.empty()) return;
    CListUI& names = *m_controls->names;
    // Every row is compared, the selected one included, so renaming a macro to a name
    // SameMacroName matches with its own counts as taken.
    for (int i = 0; i < names.GetCount(); ++i)
        if (SameMacroName(names.GetItemAt(i)->GetText(), name)) return Tell(host, kTextNameTaken);
    const RenameResult result = Store().Rename(index, name);
    if (result == RenameResult::Taken) return Tell(host, kTextNameTaken);
    if (result != RenameResult::Ok) return;
    names.GetItemAt(names.GetCurSel())->SetText(name);
    // The name edit is cleared only after a successful rename.
    edit->SetText("");
    m_device->RefreshPanels();
}

void CMacroControlUI::SaveMacro(IPanelHost*) {
    SaveSteps();
}

// Reloads the stored steps, so row edits not yet saved are dropped.
void CMacroControlUI::RevertMacro(IPanelHost*) {
    ShowSelectedMacro();
}

void CMacroControlUI::ImportMacro(IPanelHost* host) {
    // Both the dialog and the messages need the host; without one nothing happens.
    if (host == nullptr) return;
    CListUI& names = *m_controls->names;
    if (names.GetCount() >= kMaxMacros) return host->Tell(kTextMacrosFull);
    const std::string path = host->AskOpenFile(kMacroFileFilter);
    // An empty path means the dialog was cancelled.
    if (path.empty()) return;
    CMacroStore store = Store();
    const int index = store.Import(path);
    if (index < 0) return host->Tell(kTextImportRefused);
    AddNameRow(store.List()[static_cast<std::size_t>(index)]);
    SelectAndShowMacro(names.GetCount() - 1);
    m_device->RefreshPanels();
}

void CMacroControlUI::ExportMacro(IPanelHost* host) {
    const int index = SelectedMacro();
    if (index < 0 || host == nullptr) return;
    // A macro that was never saved has no file yet: it is saved as the list shows it.
    std::error_code error;
    const MacroInfo info = Store().List()[static_cast<std::size_t>(index)];
    // The error_code overload means a filesystem error counts as a missing file and leads to a
    // save rather than an exception.
    if (!std::filesystem::exists(Store().MacroFilePath(info.guid), error)) SaveSteps();
    const std::string path = host->AskSaveFile(kMacroFileFilter);
    if (path.empty()) return;
    if (!Store().Export(index, path)) host->Tell(kTextExportFailed);
}

// ---- Steps ----

void CMacroControlUI::MoveStep(StepMove move) {
    // Rows are read first so typed delays and the selected row are current before the move, and
    // the result is saved at once.
    if (SelectedMacro() < 0) return;
    TakeRowsIntoSteps();
    m_steps.Move(move);
    ShowEdits();
    SaveSteps();
}

void CMacroControlUI::DeleteStep(IPanelHost*) {
    if (SelectedMacro() < 0) return;
    TakeRowsIntoSteps();
    m_steps.DeleteSelected();
    ShowEdits();
    SaveSteps();
}

// Rows are not read back first: every step goes anyway.
void CMacroControlUI::DeleteAllSteps(IPanelHost*) {
    if (SelectedMacro() < 0) return;
    m_steps.DeleteAll();
    ShowEdits();
    SaveSteps();
}

void CMacroControlUI::InsertMove(std::size_t direction, IPanelHost* host) {
    if (SelectedMacro() < 0) return;
    int distance = 0;
    if (CEditUI* edit = m_controls->moveEdits[direction]) {
        // The distance is limited to kMaxMacroButton and written back, so "abc" becomes "0" in the
        // edit as well.
        distance = ReadUnsigned(edit->GetText(), kMaxMacroButton);
        edit->SetText(std::to_string(distance));
    }
    TakeRowsIntoSteps();
    const MouseEventRow& row = kMouseEventRows[kFirstMouseMoveRow + direction];
    if (!m_steps.Insert(MouseMoveStep(row, distance, m_steps.ConstantDelay())))
        Tell(host, kTextStepsFull);
    ShowEdits();
    SaveSteps();
}

bool CMacroControlUI::InsertMenuSteps(std::string_view item, IPanelHost* host) {
    const auto menu = std::ranges::find(kMouseMenu, item, &MouseMenuRow::item);
    if (menu == std::end(kMouseMenu)) return false;
    // Returns true for any mouse item, even with no macro selected, so the caller treats the item
    // as handled.
    if (SelectedMacro() < 0) return true;
    TakeRowsIntoSteps();
    for (std::size_t r = menu->firstRow; r < menu->firstRow + menu->rows; ++r) {
        // Each row goes in with the model's constant delay. The loop stops at the first step that
        // does not fit, so half a click can remain.
        if (m_steps.Insert(MouseButtonStep(kMouseEventRows[r], m_steps.ConstantDelay()))) continue;
        Tell(host, kTextStepsFull);
        break;
    }
    ShowEdits();
    SaveSteps();
    return true;
}

void CMacroControlUI::TakeRowsIntoSteps() {
    CListUI& list = *m_controls->steps;
    // The selection is taken before Adopt so the model knows which row was selected.
    m_steps.Select(list.GetCurSel());
    std::vector<MacroEvent> steps;
    steps.reserve(static_cast<std::size_t>(list.GetCount()));
    for (int i = 0; i < list.GetCount(); ++i) {
        auto* row = dynamic_cast<CContainerUI*>(list.GetItemAt(i));
        // The first row without step data ends the read; rows after it are not taken.
        if (row == nullptr || row->GetUserData().empty()) break;
        MacroEvent step = ReadMacroEvent(ParseMacroFileText(row->GetUserData()));
        if (CEditUI* edit = DelayEditOf(*row)) {
            // An emptied delay edit is shown as "0". Over-long digits read as kMaxMacroDelay.
            if (edit->GetText().empty()) edit->SetText("0");
            step.delay = ReadUnsigned(edit->GetText(), kMaxMacroDelay);
        }
        // The row's data is rewritten with the read delay, so later reads and rebuilds keep it.
        row->SetUserData(StepRowData(step));
        steps.push_back(std::move(step));
    }
    m_steps.Adopt(std::move(steps));
    // Replays whatever edits Adopt queued onto the rows.
    ShowEdits();
}

void CMacroControlUI::SaveSteps() {
    const int index = SelectedMacro();
    if (index < 0) return;
    TakeRowsIntoSteps();
    // Rows are read back here too, so every save writes the delays as typed.
    Store().Save(index, m_steps.Steps());
}

void CMacroControlUI::ShowEdits() {
    CListUI& list = *m_controls->steps;
    const std::vector<MacroEvent>& steps = m_steps.Steps();
    // Edits are replayed in order, and each index refers to the step list as it stands after all
    // of them.
    for (const StepEdit& edit : m_steps.TakeEdits()) {
        switch (edit.kind) {
            case StepEdit::Kind::Reset:
                RebuildRows();
                break;
            case StepEdit::Kind::Insert:
                list.AddAt(MakeStepRow(steps[static_cast<std::size_t>(edit.index)]), edit.index);
                break;
            case StepEdit::Kind::Remove:
                list.RemoveAt(edit.index);
                break;
            case StepEdit::Kind::Update:
                if (CControlUI* row = list.GetItemAt(edit.index))
                    ShowStepInRow(*row, steps[static_cast<std::size_t>(edit.index)]);
                break;
        }
    }
    // If the replay left a different number of rows than steps, the rows are rebuilt from the
    // model.
    if (list.GetCount() != static_cast<int>(steps.size())) RebuildRows();
    list.SelectItem(m_steps.Selected());
}

void CMacroControlUI::RebuildRows() {
    CListUI& list = *m_controls->steps;
    list.RemoveAll();
    for (const MacroEvent& step : m_steps.Steps()) list.Add(MakeStepRow(step));
}

// Without a manager the control keeps its defaults.
void CMacroControlUI::ApplyStyle(CControlUI& control, std::string_view style) const {
    if (m_manager != nullptr) control.ApplyAttributeList(m_manager->GetStyle(style));
}

std::unique_ptr<CControlUI> CMacroControlUI::MakeStepRow(const MacroEvent& step) const {
    auto row = std::make_unique<CListContainerElementUI>();
    row->SetName(MacroPanelName::StepRow);
    row->SetFixedHeight(kRowHeight);
    row->SetInset(kRowInset);
    row->SetChildPadding(kRowChildPadding);
    row->SetChildVAlign(TextStyle::VCenter);
    ShowStepInRow(*row, step);
    return row;
}

// A width of 0 leaves the label's width free. The reference points at the label the row now owns.
CLabelUI& CMacroControlUI::AddLabel(CContainerUI& row, std::string_view style, int width) const {
    auto label = std::make_unique<CLabelUI>();
    ApplyStyle(*label, style);
    if (width > 0) label->SetFixedWidth(width);
    return static_cast<CLabelUI&>(*row.Add(std::move(label)));
}

// The edit accepts only numbers from 0 to kMaxMacroDelay. The shown value is clamped too, so a
// delay of -5 shows "0".
std::unique_ptr<CControlUI> CMacroControlUI::MakeDelayEdit(int delay) const {
    auto edit = std::make_unique<CEditUI>();
    edit->SetName(MacroPanelName::StepDelay);
    ApplyStyle(*edit, MacroPanelStyle::Text);
    edit->SetBkColor(kRaisedColour);
    edit->SetFixedWidth(kDelayEditWidth);
    edit->SetFixedHeight(kDelayEditHeight);
    edit->SetMaxChar(kDelayEditChars);
    edit->SetNumberOnly(true);
    edit->SetNumberRange(0, kMaxMacroDelay);
    edit->SetAttribute("tooltip", kTipDelay);
    edit->SetText(std::to_string(std::clamp(delay, 0, kMaxMacroDelay)));
    return edit;
}

// The row's controls are made anew: a replaced step may gain or lose its distance.
void CMacroControlUI::ShowStepInRow(CControlUI& rowControl, const MacroEvent& step) const {
    // Rows that are not containers are left untouched.
    auto* row = dynamic_cast<CContainerUI*>(&rowControl);
    if (row == nullptr) return;
    row->RemoveAll();
    const StepName name = NameOfStep(step);
    // Any action other than kActionDown is shown as a release.
    const bool press = step.action == kActionDown;

    CLabelUI& label = AddLabel(*row, NameStyleOf(name.style), 0);
    label.SetText(Translated(name.nameKey));
    std::string spoken = label.GetText();
    if (name.number) {
        CLabelUI& number = AddLabel(*row, MacroPanelStyle::Text, kNumberWidth);
        number.SetText(std::to_string(*name.number));
        // The spoken text gathers name, number and direction; with name "A", no number and
        // direction "Press" it reads "A Press".
        spoken = Joined(spoken, number.GetText());
    }
    CLabelUI& direction =
        AddLabel(*row, press ? MacroPanelStyle::Press : MacroPanelStyle::Release, kDirectionWidth);
    direction.SetAttribute("text", press ? kTextPress : kTextRelease);
    spoken = Joined(spoken, direction.GetText());
    row->Add(MakeDelayEdit(step.delay));

    // What a screen reader says of the row; a container row draws no text.
    row->SetText(spoken);
    row->SetUserData(StepRowData(step));
}

void CMacroControlUI::ScrollToNewStep() {
    CListUI& list = *m_controls->steps;
    const int selected = list.GetCurSel();
    // Shows the selected row, or the last row when nothing is selected.
    list.EnsureVisible(selected >= 0 ? selected : list.GetCount() - 1);
}

// ---- Recording ----

void CMacroControlUI::StartFromButton(CaptureFor purpose, IPanelHost* host) {
    // The constant-time option picks constant delays; when it is off or absent, real time is used.
    const bool constant = m_controls->constantTime && m_controls->constantTime->IsSelected();
    Start(constant ? DelayMode::Constant : DelayMode::RealTime, purpose, host);
}

bool CMacroControlUI::StartFromMenu(std::string_view item, IPanelHost* host) {
    const auto menu = std::ranges::find(kRecordMenu, item, &RecordMenuRow::item);
    if (menu == std::end(kRecordMenu)) return false;
    switch (menu->delay) {
        case MenuDelay::Recorded:
            StartFromButton(menu->purpose, host);
            break;
        case MenuDelay::Constant:
            Start(DelayMode::Constant, menu->purpose, host);
            break;
        case MenuDelay::Ignored:
            Start(DelayMode::Ignore, menu->purpose, host);
            break;
    }
    return true;
}

// Recording needs a selected macro and a host to capture input.
void CMacroControlUI::Start(DelayMode mode, CaptureFor purpose, IPanelHost* host) {
    if (SelectedMacro() < 0 || host == nullptr) return;
    // Steps go before, after or over the selected step: there has to be one.
    if (purpose != CaptureFor::MacroAppend && m_controls->steps->GetCurSel() < 0) return;
    // Delays typed into the rows stay: recorded steps change rows from the step list.
    TakeRowsIntoSteps();
    // The constant delay is read before capture starts. If the host refuses the capture, the panel
    // stays out of recording and m_purpose keeps its old value.
    if (mode == DelayMode::Constant) m_steps.SetConstantDelay(ReadConstantDelay());
    if (!host->StartInputCapture(purpose)) return;
    m_purpose = purpose;
    m_steps.StartRecording(mode);
    ShowRecording(true);
}

void CMacroControlUI::StopRecording(IPanelHost* host) {
    if (!IsRecording()) return;
    // Recording mode ends before the host stops capture; steps are saved after both.
    EndRecording();
    if (host != nullptr) host->StopInputCapture();
    SaveSteps();
}

void CMacroControlUI::EndRecording() {
    // Used alone when the host has already ended capture, as the recording route does.
    m_steps.StopRecording();
    ShowRecording(false);
}

void CMacroControlUI::ShowRecording(bool recording) {
    const Controls& c = *m_controls;
    // Name, step-edit and delay tabs and the step list are disabled while recording; start and
    // stop swap.
    for (CControlUI* control :
         {c.nameTab, c.stepEditTab, c.delayTab, static_cast<CControlUI*>(c.steps)})
        Enable(control, !recording);
    Show(c.start, !recording);
    Show(c.stop, recording);
    // Keys typed while recording belong to the macro, not to the focused control.
    if (recording && m_manager != nullptr) m_manager->SetFocus(nullptr);
}

void CMacroControlUI::OnCaptured(const PanelRoute& route) {
    if (!IsRecording()) return;
    // Routes whose name is not in kCaptureMessages are ignored.
    const auto message = std::ranges::find(kCaptureMessages, route.name, &CaptureMessageRow::name);
    if (message == kCaptureMessages.end()) return;
    RecordOutcome outcome = RecordOutcome::Dropped;
    // A key message on a mouse route, or the reverse, stays Dropped.
    if (route.type == kCapturedKeyRouteType && message->keyboard && route.key != nullptr) {
        if (StopsOnHeldEscape(*route.key, route.host)) return;
        outcome = m_steps.RecordKey(*route.key, message->placement);
    } else if (route.type == kCapturedMouseRouteType && !message->keyboard &&
               route.mouse != nullptr)
        outcome = m_steps.RecordMouse(*route.mouse, PointerOverStopButton(), message->placement);
    switch (outcome) {
        case RecordOutcome::Placed:
            break;
        case RecordOutcome::Dropped:
            return;
        case RecordOutcome::Full:
            // A full list shows the message, and no row changes.
            return Tell(route.host, kTextStepsFull);
    }
    ShowEdits();
    switch (message->placement) {
        case StepPlacement::Append:
        case StepPlacement::InsertBefore:
            // Appended and before-inserted steps are scrolled to on the timer's tick.
            if (m_manager != nullptr)
                m_manager->SetTimer(this, kStepScrollTimer, kStepScrollDelayMs);
            break;
        case StepPlacement::InsertAfter:
            break;
        case StepPlacement::Replace:
            // A replacement takes one event: the key's release must not replace it again.
            StopRecording(route.host);
            break;
    }
}

bool CMacroControlUI::StopsOnHeldEscape(const CapturedKey& key, IPanelHost* host) {
    // Any other key, or an Escape that is not a press, ends a hold under way.
    const bool escape = key.scanCode == kEscapeScanCode && !key.extended;
    if (!escape || !IsKeyPress(key.message)) {
        m_escapeHold.reset();
        return false;
    }
    const std::uint32_t now = m_clock();
    if (!m_escapeHold) {
        // The first Escape press saves the steps and selection as they were before it; this press
        // is still recorded.
        m_escapeHold = EscapeHold{now, m_steps.Steps(), m_steps.Selected()};
        return false;
    }
    // The subtraction is unsigned, so it holds across the 32-bit wrap: since 4294967000 and now
    // 500 give 796 ms.
    if (now - m_escapeHold->since < kStopHoldMs) return false;
    EscapeHold before = std::move(*m_escapeHold);
    m_escapeHold.reset();
    // Restores the saved steps, so the Escape presses recorded during the hold are removed before
    // stopping.
    m_steps.Load(std::move(before.steps));
    m_steps.Select(before.selected);
    ShowEdits();
    StopRecording(host);
    return true;
}

// The button shows the pointer over it as its hot or pushed state; the click that ends
// a recording is pressed and released there.
bool CMacroControlUI::PointerOverStopButton() const {
    const CButtonUI* stop = m_controls->stop;
    // A hidden button is never counted.
    if (stop == nullptr || !stop->IsVisible()) return false;
    return (stop->GetButtonState() & (UIState::Hot | UIState::Pushed | UIState::Captured)) != 0;
}

void CMacroControlUI::ShowConstantDelay() {
    // Shows the model's current constant delay in the edit.
    if (CEditUI* edit = m_controls->constantEdit)
        edit->SetText(std::to_string(m_steps.ConstantDelay()));
}

int CMacroControlUI::ReadConstantDelay() {
    CEditUI* edit = m_controls->constantEdit;
    // Without the edit, the model's delay stays as it is; otherwise the read value is written back
    // to the edit.
    if (edit == nullptr) return m_steps.ConstantDelay();
    const int delay = ReadUnsigned(edit->GetText(), kMaxMacroDelay);
    edit->SetText(std::to_string(delay));
    return delay;
}
