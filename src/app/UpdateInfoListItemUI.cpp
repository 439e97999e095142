/*
 * Keeps one update-list row's children in step with its item status and download progress. Each
 * child is looked up by name when first needed and the pointer kept in its own field, so setters
 * work in any order and quietly skip children the layout lacks. A status selects a row of kLooks,
 * which sets the status text key, the busy indicator with its percent, the done mark and whether
 * the check box can be used; painting adds a frame to a hot row that is not checked.
 */
#include "app/UpdateInfoListItemUI.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "ui/UIOption.h"
#include "ui/UIRender.h"

namespace {

constexpr UIColor kCheckTextColour = 0xFFFFFFFF;

// Indexed by item status: status 5, for example, shows DownloadOkText with the done mark and a
// disabled check box.
constexpr std::array<UpdateItemLook, 9> kLooks = {{
    {"LessUpdateText", false, false, false},
    {"NeedUpdateText", false, false, true},
    {"NeedUpdateText", false, false, true},
    {"DownloadWaitText", false, false, false},
    {"DownloadIngText", true, false, false},
    {"DownloadOkText", false, true, false},
    {"UpdateIngText", true, false, false},
    {"UpdateOkText", false, false, false},
    {"UpdateFailText", false, false, true},
}};

// A hot row that is not chosen gets a one-pixel frame in the list's line colour.
void PaintHotFrame(CListContainerElementUI& row, CRenderContext& ctx, bool checked) {
    if (!row.IsHot() || checked || row.GetOwner() == nullptr) return;
    const TListInfoUI* info = row.GetOwner()->GetListInfo();
    // A list whose line colour is 0 draws no frame.
    if (info == nullptr || info->lineColor == 0) return;
    ctx.DrawRect(row.GetPos(), 1, info->lineColor);
}

}  // namespace

const UpdateItemLook* LookOfItemStatus(int status) {
    if (status < 0 || status >= static_cast<int>(kLooks.size())) return nullptr;
    return &kLooks[static_cast<std::size_t>(status)];
}

CControlUI* CUpdateInfoListItemUI::Child(CControlUI*& cache, const char* name) {
    // A failed lookup leaves the cache null, so the next call searches again.
    if (cache == nullptr) cache = FindNamed(name);
    return cache;
}

COptionUI* CUpdateInfoListItemUI::CheckBox() {
    return dynamic_cast<COptionUI*>(Child(m_check, "check_name_select"));
}

void CUpdateInfoListItemUI::SetItemStatus(int status) {
    if (status == m_status) return;
    m_status = status;
    // Set on every status change, even one outside 0..8, and alike in all three states so
    // disabling the box keeps its text colour.
    if (COptionUI* check = CheckBox()) {
        check->SetTextColor(kCheckTextColour);
        check->SetSelectedTextColor(kCheckTextColour);
        check->SetDisabledTextColor(kCheckTextColour);
    }
    const UpdateItemLook* look = LookOfItemStatus(status);
    // An unknown status is still stored, so repeating it returns early and the look stays as it
    // was.
    if (look == nullptr) return;
    if (CControlUI* text = Child(m_statusText, "update_status_text")) text->SetText(look->textKey);
    if (CControlUI* busy = Child(m_busy, "update_status_ing")) busy->SetVisible(look->busy);
    if (CControlUI* percent = Child(m_percentText, "update_progress_value"))
        percent->SetVisible(look->busy);
    // Entering a busy status restarts the percent at 0%.
    if (look->busy) SetProgress(0);
    if (CControlUI* done = Child(m_done, "update_status_ok")) done->SetVisible(look->done);
    SetCheckEnabled(look->checkEnabled);
}

void CUpdateInfoListItemUI::SetProgress(int percent) {
    // Out-of-range values are pulled in: 150 shows as 100% and -5 as 0%.
    m_percent = std::clamp(percent, 0, 100);
    char text[16];
    std::snprintf(text, sizeof text, "%d%s", m_percent, "%");
    if (CControlUI* label = Child(m_percentText, "update_progress_value")) label->SetText(text);
}

bool CUpdateInfoListItemUI::IsChecked() {
    const COptionUI* check = CheckBox();
    return check != nullptr && check->IsSelected();
}

void CUpdateInfoListItemUI::SetChecked(bool checked, bool notify) {
    if (COptionUI* check = CheckBox()) check->Selected(checked, notify);
}

void CUpdateInfoListItemUI::SetCheckEnabled(bool enabled) {
    if (CControlUI* check = CheckBox()) check->SetEnabled(enabled);
}

void CUpdateInfoListItemUI::SetNameText(std::string_view name) {
    if (CControlUI* check = CheckBox()) check->SetText(name);
}

void CUpdateInfoListItemUI::SetOldVersionText(std::string_view text) {
    if (CControlUI* label = Child(m_oldRev, "OldRev")) label->SetText(text);
}

void CUpdateInfoListItemUI::SetNewVersionText(std::string_view text) {
    if (CControlUI* label = Child(m_newRev, "updateRev")) {
        label->SetText(text);
        label->SetVisible(!text.empty());
    }
}

void CUpdateInfoListItemUI::PaintBorder(CRenderContext& ctx) {
    CListContainerElementUI::PaintBorder(ctx);
    PaintHotFrame(*this, ctx, IsChecked());
}

void CCloudShareListItemUI::PaintBorder(CRenderContext& ctx) {
    CListContainerElementUI::PaintBorder(ctx);
    // Never checked, so this row is framed whenever it is hot.
    PaintHotFrame(*this, ctx, false);
}
