#pragma once
// What a screen reader hears of a window: every operable control, visible in its window,
// needs an accessible object with a specific role and a spoken name that is not a
// language key.
#include <QAccessible>
#include <QWidget>
#include <regex>
#include <string>
#include <vector>

#include "ui/UIControlPrivate.h"
#include "ui/UILib.h"

// "name: spoken name" of each operable control under `root` (the window's root when
// null) that fails; empty when all pass. Lays the window out first.
inline std::vector<std::string> UnnamedOperableControls(CPaintManagerUI& pm,
                                                        CControlUI* root = nullptr) {
    static const std::regex key("[a-z][a-z0-9]*(_[a-zA-Z0-9.]+)+");
    pm.UpdateLayout();
    std::vector<std::string> unnamed;
    (root != nullptr ? root : pm.GetRoot())->FindControl([&](CControlUI* control) {
        QWidget* widget = control->GetWidget();
        if (!IsKeyboardControl(*control) || !widget->isVisibleTo(widget->window())) return false;
        QAccessibleInterface* access = QAccessible::queryAccessibleInterface(widget);
        const std::string name =
            access != nullptr ? access->text(QAccessible::Name).toStdString() : std::string();
        if (access == nullptr || access->role() == QAccessible::Client ||
            access->role() == QAccessible::Pane || name.empty() || std::regex_match(name, key))
            unnamed.push_back(std::string(control->GetName()) + ": " + name);
        return false;
    });
    return unnamed;
}
