#pragma once
// What can be updated: the fixed table of update models (the devices' firmware and the
// program itself) and the update list the main window makes of it.
#include <array>
#include <string>
#include <string_view>

// One row of the table, with the version the attached device (or the installed program)
// has; a version of 0 means absent.
struct UpdateListEntry {
    int typeNumber = 0;  // 0: the program (decimal version); else firmware (hexadecimal)
    int secondNumber = 0;
    int version = 0;
    std::string vendor;
    std::string modelCode;  // "ALL" for the program
    std::string productName;
    std::string displayName;
    std::string versionText;

    bool IsProgram() const;  // the "ALL" row
};

inline constexpr std::size_t kUpdateModelCount = 4;
// Row k belongs to the selector's entry k; the last row stands for the program.
const std::array<UpdateListEntry, kUpdateModelCount>& UpdateModelTable();

// A version text such as "1.0.7" read as a number without its dots (107); 0 when the
// rest is not a decimal number.
int VersionNumberFromText(std::string_view text);
