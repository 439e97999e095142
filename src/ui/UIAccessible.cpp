// What accessibility clients (screen readers, AT-SPI tools, tests) see of the controls:
// an interface over each control's widget with the role, states, actions and value of
// the Qt widget its kind stands for. Actions go through the controls'
// own code paths, so the window gets the notifications a click or a drag sends. Qt
// makes an interface only when a client asks for it.
#include <QAccessible>
#include <QAccessibleWidget>
#include <algorithm>
#include <array>
#include <cctype>

#include "ui/UIButton.h"
#include "ui/UIColorPalette.h"
#include "ui/UICombo.h"
#include "ui/UIContainer.h"
#include "ui/UIControlPrivate.h"
#include "ui/UIEdit.h"
#include "ui/UIList.h"
#include "ui/UIManager.h"
#include "ui/UIOption.h"
#include "ui/UIResource.h"
#include "ui/UISlider.h"

namespace {

bool EndsWithNoCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() &&
           std::equal(suffix.begin(), suffix.end(), text.end() - suffix.size(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) ==
                      std::tolower(static_cast<unsigned char>(b));
           });
}

// Image and layout names end up in texts of skins written for the picture only.
bool IsFileName(std::string_view text) {
    static constexpr std::array<std::string_view, 8> kExtensions = {
        ".png", ".jpg", ".jpeg", ".bmp", ".gif", ".ico", ".svg", ".xml"};
    if (text.find(' ') != std::string_view::npos) return false;
    return std::any_of(kExtensions.begin(), kExtensions.end(),
                       [&](std::string_view ext) { return EndsWithNoCase(text, ext); });
}

// Arrows and other marks ("‹", "+") say little to a listener: a tip says more.
bool IsSymbolOnly(std::string_view text) {
    const QString shown = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    return std::none_of(shown.begin(), shown.end(), [](QChar c) { return c.isLetterOrNumber(); });
}

// A tool tip as it should be spoken. In resource-text mode it is a key: its language
// text, or nothing when the language lacks it. Otherwise a tip that happens to be a
// known key is spoken in translation.
std::string SpokenToolTip(const CControlUI& control) {
    const std::string& stored = control.GetRawToolTip();
    if (stored.empty()) return {};
    std::optional<std::string> text = CResourceManager::Instance().FindText(stored);
    if (!text) {
        if (control.IsResourceText()) return {};
        text = stored;
    }
    return IsFileName(*text) ? std::string() : *text;
}

// Edits and combos show a value, not a name.
bool ShowsValue(const CControlUI& control) {
    return dynamic_cast<const CEditUI*>(&control) || dynamic_cast<const CRichEditUI*>(&control) ||
           dynamic_cast<const CComboUI*>(&control);
}

// The kinds the interface tells apart. Qt may make a control's interface while the
// layout is still being built (a name change asks for it), so the kind, the role and
// the parent are looked at on each call, never kept.
enum class AccessKind { Plain, Button, Option, Slider, Progress, Edit, Combo, ListItem, List };

// Most derived kind first: combos and lists are containers, options are buttons,
// sliders are progress bars, edits and progress bars are labels.
AccessKind KindOf(const CControlUI& control) {
    if (dynamic_cast<const CComboUI*>(&control)) return AccessKind::Combo;
    if (dynamic_cast<const IListItemUI*>(&control)) return AccessKind::ListItem;
    if (dynamic_cast<const CListUI*>(&control)) return AccessKind::List;
    if (dynamic_cast<const COptionUI*>(&control)) return AccessKind::Option;
    if (dynamic_cast<const CButtonUI*>(&control)) return AccessKind::Button;
    if (dynamic_cast<const CSliderUI*>(&control)) return AccessKind::Slider;
    if (dynamic_cast<const CProgressUI*>(&control)) return AccessKind::Progress;
    if (dynamic_cast<const CEditUI*>(&control) || dynamic_cast<const CRichEditUI*>(&control))
        return AccessKind::Edit;
    return AccessKind::Plain;
}

bool IsTabPage(const CControlUI& control) {
    return dynamic_cast<const CTabLayoutUI*>(control.GetParent()) != nullptr;
}

QAccessible::Role PlainRole(const CControlUI& control) {
    if (IsTabPage(control)) return QAccessible::PageTab;
    if (dynamic_cast<const CLabelUI*>(&control)) return QAccessible::StaticText;
    if (dynamic_cast<const CColorPaletteUI*>(&control)) return QAccessible::ColorChooser;
    if (dynamic_cast<const CTabLayoutUI*>(&control)) return QAccessible::PageTabList;
    if (dynamic_cast<const CContainerUI*>(&control)) {
        // A named container groups what it holds; an anonymous one only lays it out.
        return control.GetName().empty() ? QAccessible::Pane : QAccessible::Grouping;
    }
    const bool picture = !control.GetBkImage().empty() || !control.GetForeImage().empty();
    return picture ? QAccessible::Graphic : QAccessible::Pane;
}

QAccessible::Role RoleOf(const CControlUI& control) {
    switch (KindOf(control)) {
        case AccessKind::Plain:
            return PlainRole(control);
        case AccessKind::Button:
            return QAccessible::Button;
        case AccessKind::Option: {
            // A check box stays one in a group; an option is a radio button there.
            const auto& option = static_cast<const COptionUI&>(control);
            const bool radio =
                !option.GetGroup().empty() && dynamic_cast<const CCheckBoxUI*>(&control) == nullptr;
            return radio ? QAccessible::RadioButton : QAccessible::CheckBox;
        }
        case AccessKind::Slider:
            return QAccessible::Slider;
        case AccessKind::Progress:
            return QAccessible::ProgressBar;
        case AccessKind::Edit:
            return QAccessible::EditableText;
        case AccessKind::Combo:
            return QAccessible::ComboBox;
        case AccessKind::ListItem:
            return QAccessible::ListItem;
        case AccessKind::List:
            return QAccessible::List;
    }
    return QAccessible::Pane;
}

void AddEditStates(const CControlUI& control, QAccessible::State& s) {
    bool readOnly = false;
    if (const auto* edit = dynamic_cast<const CEditUI*>(&control)) {
        readOnly = edit->IsReadOnly();
        s.passwordEdit = edit->IsPasswordMode();
    } else if (const auto* rich = dynamic_cast<const CRichEditUI*>(&control)) {
        readOnly = rich->IsReadOnly();
        s.multiLine = true;
    }
    s.readOnly = readOnly;
    s.editable = !readOnly;
}

void AddKindStates(const CControlUI& control, QAccessible::State& s) {
    switch (KindOf(control)) {
        case AccessKind::Option:
            s.checkable = true;
            s.checked = static_cast<const COptionUI&>(control).IsSelected();
            return;
        case AccessKind::Edit:
            AddEditStates(control, s);
            return;
        case AccessKind::Combo:
            s.expandable = true;
            s.hasPopup = true;
            s.expanded = static_cast<const CComboUI&>(control).IsDropped();
            return;
        case AccessKind::ListItem:
            s.selectable = true;
            s.selected = dynamic_cast<const IListItemUI&>(control).IsSelected();
            return;
        case AccessKind::Plain:
            if (IsTabPage(control)) {
                const auto* tabs = static_cast<const CTabLayoutUI*>(control.GetParent());
                s.selectable = true;
                s.selected = tabs->GetItemAt(tabs->GetCurSel()) == &control;
            }
            return;
        case AccessKind::Button:
        case AccessKind::Slider:
        case AccessKind::Progress:
        case AccessKind::List:
            return;
    }
}

// Rows of lists and combos: choosing one is a click on it, or a pick from the drop
// list for a combo's item.
void PressListItem(CControlUI& control) {
    auto& item = dynamic_cast<IListItemUI&>(control);
    IListOwnerUI* owner = item.GetOwner();
    if (owner == nullptr) return;
    if (dynamic_cast<CComboUI*>(owner) != nullptr) {
        owner->SelectItem(item.GetIndex(), false, true);
        return;
    }
    TEventUI press;
    press.type = UIEventType::ButtonDown;
    press.sender = &control;
    press.mouse = {control.GetPos().left, control.GetPos().top};
    control.DoEvent(press);
}

class CControlAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit CControlAccessible(CControlWidget* widget) : QAccessibleWidget(widget) {}

    CControlUI* Control() const { return static_cast<CControlWidget*>(widget())->Control(); }

    QAccessible::Role role() const override {
        const CControlUI* control = Control();
        return control != nullptr ? RoleOf(*control) : QAccessible::Pane;
    }

    QString text(QAccessible::Text t) const override {
        const CControlUI* control = Control();
        if (control == nullptr) return {};
        if (t == QAccessible::Name) return ToQString(AccessibleNameOf(*control));
        if (t == QAccessible::Description) return ToQString(control->GetName());
        if (t == QAccessible::Value) return ValueText(*control);
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override {
        QAccessible::State s = QAccessibleWidget::state();
        const CControlUI* control = Control();
        s.disabled = !widget()->isEnabled();
        s.invisible = !widget()->isVisible();
        s.focusable = control != nullptr && IsKeyboardControl(*control);
        s.focused = widget()->hasFocus();
        if (control != nullptr) AddKindStates(*control, s);
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override {
        if (type == QAccessible::ValueInterface && Progress() != nullptr)
            return static_cast<QAccessibleValueInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QStringList actionNames() const override {
        const CControlUI* control = Control();
        if (control == nullptr || !widget()->isEnabled()) return {};
        QStringList names = KindActions(*control);
        if (IsKeyboardControl(*control)) names << setFocusAction();
        return names;
    }

    void doAction(const QString& action) override {
        CControlUI* control = Control();
        if (control == nullptr || !widget()->isEnabled()) return;
        if (action == setFocusAction()) {
            if (IsKeyboardControl(*control)) widget()->setFocus(Qt::OtherFocusReason);
            return;
        }
        // Controls deleted by the window's answer go when the event loop runs again, as
        // after a click; nothing here touches them after the action.
        CDispatchGuard guard;
        switch (KindOf(*control)) {
            case AccessKind::Button:
            case AccessKind::Option:
            case AccessKind::Combo:
                if (KindActions(*control).contains(action)) control->Activate();
                return;
            case AccessKind::Slider: {
                auto& slider = static_cast<CSliderUI&>(*control);
                if (action == increaseAction())
                    slider.MoveByUser(slider.GetValue() + slider.GetChangeStep());
                else if (action == decreaseAction())
                    slider.MoveByUser(slider.GetValue() - slider.GetChangeStep());
                return;
            }
            case AccessKind::ListItem:
                if (action == pressAction()) PressListItem(*control);
                return;
            case AccessKind::Plain:
            case AccessKind::Progress:
            case AccessKind::Edit:
            case AccessKind::List:
                return;
        }
    }

    // Progress bars and sliders. A value set on a slider is a drag that ends there.
    QVariant currentValue() const override { return Progress() ? Progress()->GetValue() : 0; }
    QVariant maximumValue() const override { return Progress() ? Progress()->GetMaxValue() : 0; }
    QVariant minimumValue() const override { return Progress() ? Progress()->GetMinValue() : 0; }
    QVariant minimumStepSize() const override { return Slider() ? Slider()->GetChangeStep() : 0; }
    void setCurrentValue(const QVariant& value) override {
        CSliderUI* slider = Slider();
        if (slider == nullptr || !widget()->isEnabled()) return;
        CDispatchGuard guard;
        slider->MoveByUser(value.toInt());
    }

private:
    CProgressUI* Progress() const { return dynamic_cast<CProgressUI*>(Control()); }
    CSliderUI* Slider() const { return dynamic_cast<CSliderUI*>(Control()); }

    static QStringList KindActions(const CControlUI& control) {
        switch (KindOf(control)) {
            case AccessKind::Button:
            case AccessKind::ListItem:
                return {pressAction()};
            case AccessKind::Option:
                return {toggleAction(), pressAction()};
            case AccessKind::Combo:
                return {showMenuAction(), pressAction()};
            case AccessKind::Slider:
                return {increaseAction(), decreaseAction()};
            case AccessKind::Plain:
            case AccessKind::Progress:
            case AccessKind::Edit:
            case AccessKind::List:
                return {};
        }
        return {};
    }

    // Edits show what they hold (not a password), combos their chosen item.
    QString ValueText(const CControlUI& control) const {
        switch (KindOf(control)) {
            case AccessKind::Slider:
            case AccessKind::Progress:
                return QString::number(static_cast<const CProgressUI&>(control).GetValue());
            case AccessKind::Edit: {
                const auto* edit = dynamic_cast<const CEditUI*>(&control);
                if (edit != nullptr && edit->IsPasswordMode()) return {};
                return ToQString(control.GetText());
            }
            case AccessKind::Combo:
                return ToQString(control.GetText());
            case AccessKind::Plain:
            case AccessKind::Button:
            case AccessKind::Option:
            case AccessKind::ListItem:
            case AccessKind::List:
                return {};
        }
        return {};
    }
};

// Qt owns what this returns (its accessibility cache deletes it with the widget).
QAccessibleInterface* ControlInterfaceFactory(const QString& className, QObject* object) {
    if (className != QLatin1String(CControlWidget::staticMetaObject.className())) return nullptr;
    auto* widget = qobject_cast<CControlWidget*>(object);
    return widget != nullptr ? new CControlAccessible(widget) : nullptr;
}

}  // namespace

// The text as the control shows it (a key the language lacks shows as itself).
std::string AccessibleNameOf(const CControlUI& control) {
    std::string tip = SpokenToolTip(control);
    if (!ShowsValue(control)) {
        std::string text = control.GetText();
        if (!text.empty() && !IsFileName(text) && (tip.empty() || !IsSymbolOnly(text))) return text;
    }
    return tip;
}

void InstallAccessibleFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(&ControlInterfaceFactory);
        return true;
    }();
    (void)installed;
}
