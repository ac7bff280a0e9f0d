#pragma once

// What the bench knows of Swivelo beyond the VST record.
namespace hxbench {

// Parameter ids of the product graph: settings first, then X, Y, Type of
// every point of every wave from id 24 on.
constexpr int kIdUsedWave = 1;
constexpr int kIdVisibleWave = 2;
constexpr int kIdFirstPointY = 25;

// A click on the about screen away from its link dismisses it.
constexpr int kAboutClickX = 250;
constexpr int kAboutClickY = 200;

} // namespace hxbench
