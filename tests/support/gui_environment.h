// A test binary's GUI application, for tests that draw texts: fonts need the font database of a
// QGuiApplication, and the offscreen platform needs no display.
#pragma once

#include <gtest/gtest.h>

// An environment that makes the application before the first test and ends it after the last;
// register it with ::testing::AddGlobalTestEnvironment.
::testing::Environment* NewGuiEnvironment();
