#pragma once
// Helpers of the profile tests, on top of the helpers all tests share.
#include <gtest/gtest.h>
#include <json/value.h>

#include <filesystem>
#include <string>

#include "tests/support/TestSupport.h"

inline bool Exists(const std::string& path) {
    return std::filesystem::exists(path);
}
