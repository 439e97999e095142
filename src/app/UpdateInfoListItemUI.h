#pragma once
// One row of the settings window's update list: a check box with the product's name,
// its current and new versions, and the status of its update (text, busy indicator with
// percent, done mark). Built from "device_Update_list_item.xml"; the children are found
// by name on first use.
#include <string>
#include <string_view>

#include "ui/UIList.h"

class COptionUI;

// What a row shows for one item status.
struct UpdateItemLook {
    const char* textKey = nullptr;
    bool busy = false;
    bool done = false;
    bool checkEnabled = false;
};
// The look of a status 0..8; nothing for other values.
const UpdateItemLook* LookOfItemStatus(int status);

class CUpdateInfoListItemUI : public CListContainerElementUI {
public:
    std::string_view GetClass() const override { return "UpdateInfoListItemUI"; }

    // Stores the status; a changed status from 0..8 changes the row's look.
    void SetItemStatus(int status);
    int GetItemStatus() const { return m_status; }
    // The percent next to the busy indicator ("37%").
    void SetProgress(int percent);
    int GetProgress() const { return m_percent; }

    bool IsChecked();
    void SetChecked(bool checked, bool notify);
    void SetCheckEnabled(bool enabled);
    void SetNameText(std::string_view name);
    void SetOldVersionText(std::string_view text);
    void SetNewVersionText(std::string_view text);

    void PaintBorder(CRenderContext& ctx) override;

private:
    CControlUI* Child(CControlUI*& cache, const char* name);
    COptionUI* CheckBox();

    int m_status = -1;
    int m_percent = 0;
    CControlUI* m_check = nullptr;
    CControlUI* m_oldRev = nullptr;
    CControlUI* m_newRev = nullptr;
    CControlUI* m_statusText = nullptr;
    CControlUI* m_busy = nullptr;
    CControlUI* m_percentText = nullptr;
    CControlUI* m_done = nullptr;
};

// The class registry's other list row, which no window uses: hot while the pointer is
// over it, framed while hot.
class CCloudShareListItemUI : public CListContainerElementUI {
public:
    std::string_view GetClass() const override { return "CloudShareListItemUI"; }
    void PaintBorder(CRenderContext& ctx) override;
};
