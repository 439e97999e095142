#pragma once
// A panel the skin places whose content the program does not build yet: a vertical layout
// known by the panel's class name, so layouts and lookups by class work as they will.
#include <string_view>

#include "ui/UIContainer.h"

class CSkinPanelUI : public CVerticalLayoutUI {
public:
    explicit CSkinPanelUI(std::string_view className) : m_className(className) {}
    std::string_view GetClass() const override { return m_className; }

private:
    std::string_view m_className;  // a literal of the registry
};
