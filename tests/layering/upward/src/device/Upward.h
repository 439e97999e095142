#pragma once
// A device header reaching up into the UI library: the layering check must refuse it.
#include "device/Upward.h"
#include "ui/UIControl.h"
