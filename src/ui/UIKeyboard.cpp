// Keyboard focus among the controls: which kinds Tab reaches, and in what order.
//
// The control widgets keep their focus policies (no tab stops in Qt's own chain): a
// window that opens must not hand its keys to a slider, or start a key capture in an
// edit. Tab and Shift+Tab reach the window instead, which walks the control tree.
#include <QApplication>
#include <vector>

#include "ui/UIButton.h"
#include "ui/UICombo.h"
#include "ui/UIControlPrivate.h"
#include "ui/UIEdit.h"
#include "ui/UIList.h"
#include "ui/UIManager.h"
#include "ui/UISlider.h"

namespace {

// Layout order: depth first, a container before its children. A combo's items live
// in its drop list and are not visited.
void CollectKeyboardControls(CControlUI* control, std::vector<CControlUI*>& out) {
    if (IsKeyboardControl(*control)) out.push_back(control);
    if (dynamic_cast<CComboUI*>(control)) return;
    if (auto* container = dynamic_cast<CContainerUI*>(control)) {
        for (int i = 0; i < container->GetCount(); ++i)
            CollectKeyboardControls(container->GetItemAt(i), out);
    }
}

bool IsTabStop(const CControlUI& control) {
    const QWidget* widget = control.GetWidget();
    return widget->isEnabled() && widget->isVisibleTo(widget->window()) &&
           !control.GetPos().IsEmpty();
}

// The control whose widget (or a widget inside it, such as an edit's field) has the
// focus; null when the focus is elsewhere.
CControlUI* FocusedControl(const std::vector<CControlUI*>& controls) {
    for (QWidget* w = QApplication::focusWidget(); w != nullptr; w = w->parentWidget()) {
        const auto* widget = qobject_cast<CControlWidget*>(w);
        if (widget == nullptr) continue;
        for (CControlUI* control : controls) {
            if (control == widget->Control()) return control;
        }
    }
    return nullptr;
}

}  // namespace

bool IsKeyboardControl(const CControlUI& control) {
    if (!control.IsMouseEnabled()) return false;
    if (const auto* edit = dynamic_cast<const CEditUI*>(&control)) return edit->IsTabStop();
    if (const auto* edit = dynamic_cast<const CRichEditUI*>(&control)) return !edit->IsReadOnly();
    return dynamic_cast<const CButtonUI*>(&control) || dynamic_cast<const CSliderUI*>(&control) ||
           dynamic_cast<const CComboUI*>(&control) || dynamic_cast<const CListUI*>(&control);
}

bool MoveKeyboardFocus(CPaintManagerUI& manager, bool next) {
    CControlUI* root = manager.GetRoot();
    if (root == nullptr) return false;
    std::vector<CControlUI*> controls;
    CollectKeyboardControls(root, controls);
    const int count = static_cast<int>(controls.size());
    if (count == 0) return false;
    // The current control may itself be hidden or disabled just now: the search
    // starts from where it is in the tree.
    int at = next ? -1 : count;
    if (CControlUI* current = FocusedControl(controls)) {
        for (int i = 0; i < count; ++i) {
            if (controls[static_cast<std::size_t>(i)] == current) at = i;
        }
    }
    const int step = next ? 1 : -1;
    for (int n = 1; n <= count; ++n) {
        const int i = ((at + step * n) % count + count) % count;
        CControlUI* candidate = controls[static_cast<std::size_t>(i)];
        if (!IsTabStop(*candidate)) continue;
        candidate->GetWidget()->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
        return true;
    }
    return false;
}
