/*
 * Checks reading the vid, pid, mi and col markers out of device paths and writing them back.
 * Markers may be upper or lower case, appear in any order and sit anywhere in the path. A missing
 * marker reads as 0. Only the low 16 bits of a number are kept.
 */
#include <gtest/gtest.h>

#include "device/hid/HidTypes.h"

namespace {

struct PathCase {
    std::string path;
    HidPathIds expected;
};

TEST(DevicePath, ReadsTheIdentityMarkers) {
    // With this prefix the markers start after 265 characters, so a parser that reads only a
    // fixed-length head of the path would miss them.
    const std::string longPrefix(260, 'x');
    // "vid_12345" reads 0x12345 and keeps 0x2345. "&col1a&mi_0f" shows the markers in reverse
    // order with hex digits: collection 0x1A, interface 0x0F.
    const PathCase cases[] = {
        {"/dev/hidraw3#vid_0c45&pid_6656&mi_01&col04", {0x0C45, 0x6656, 1, 4}},
        {"\\\\?\\HID#VID_0C45&PID_6656&MI_01&COL04#7&2a1b&0&0003#{4d1e55b2}",
         {0x0C45, 0x6656, 1, 4}},
        {"vhid:mouse#vid_0c45&pid_6656&mi_01", {0x0C45, 0x6656, 1, 0}},
        {"/dev/hidraw0#vid_046d&pid_c077", {0x046D, 0xC077, 0, 0}},
        {"no markers at all", {0, 0, 0, 0}},
        {"", {0, 0, 0, 0}},
        {"vid_", {0, 0, 0, 0}},
        {"vid_12345&pid_fffff", {0x2345, 0xFFFF, 0, 0}},  // only the low 16 bits count
        {"&col1a&mi_0f", {0, 0, 0x0F, 0x1A}},
        {"/dev/" + longPrefix + "#vid_0c45&pid_6656&mi_01&col04", {0x0C45, 0x6656, 1, 4}},
    };
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.path);
        const HidPathIds ids = ParseDevicePath(c.path);
        EXPECT_EQ(ids.vendorId, c.expected.vendorId);
        EXPECT_EQ(ids.productId, c.expected.productId);
        EXPECT_EQ(ids.interfaceNumber, c.expected.interfaceNumber);
        EXPECT_EQ(ids.collectionNumber, c.expected.collectionNumber);
    }
}

// FormatDevicePathIds writes the markers alone; parsing them after a node name must give back
// every id.
TEST(DevicePath, WrittenMarkersReadBack) {
    struct Case {
        HidPathIds ids;
        const char* markers;
    };
    const Case cases[] = {
        {{0x0C45, 0x6656, 1, 4}, "#vid_0c45&pid_6656&mi_01&col04"},
        // The only collection of its interface is collection 0, which has no marker.
        {{0x0C45, 0x6656, 3, 0}, "#vid_0c45&pid_6656&mi_03"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.markers);
        const std::string markers = FormatDevicePathIds(c.ids);
        EXPECT_EQ(markers, c.markers);
        // The node prefix shows the written markers still parse when they follow an ordinary
        // hidraw path.
        const HidPathIds back = ParseDevicePath("/dev/hidraw1" + markers);
        EXPECT_EQ(back.vendorId, c.ids.vendorId);
        EXPECT_EQ(back.productId, c.ids.productId);
        EXPECT_EQ(back.interfaceNumber, c.ids.interfaceNumber);
        EXPECT_EQ(back.collectionNumber, c.ids.collectionNumber);
    }
}

}  // namespace
