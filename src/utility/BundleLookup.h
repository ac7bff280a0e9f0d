#pragma once

#include <string>

// Finding the plug-in's own bundle and its resources folder on Linux.
//
// The plug-in ships as a folder
//     Swivelo.vst/Contents/x86_64-linux/Swivelo.so
//     Swivelo.vst/Contents/Resources/VstBank.fxb
// and a host may load the .so through a symbolic link from anywhere; the
// dynamic loader tells us which file our code came from, and the bundle is
// three path components above the real file.
//
// Any thread: hosts create and close instances on several threads at once.
// The module's bundle is one reference shared by its live instances, looked
// up by the first and released by the last, under a lock. Each loaded copy of
// the module (a second copy of the bundle, or the same one loaded again after
// an unload) has its own.

struct HxBundle;
typedef HxBundle* BundleRef;

// The module's own bundle; null while no instance holds it. Written only
// under the lookup's lock, when the first holder comes or the last goes: a
// holder may read it without a lock between its InitMachOLibrary and its
// ExitMachOLibrary, and the bundle stays valid for that long.
extern BundleRef gBundleRef;

// Takes one hold on gBundleRef, looking the bundle up when nobody held it
// (it stays null when the bundle is not found). Called by every plug-in
// instance's constructor.
void InitMachOLibrary();

// Gives one hold back; the last one releases gBundleRef and clears it. Called
// by every instance's destructor; without a hold it does nothing.
void ExitMachOLibrary();

// The bundle whose executable lies at `path` (the bundle folder is three path
// components up: the file, its architecture folder, Contents), or null when
// that folder does not exist. The caller releases it with BundleRelease.
BundleRef BundleCreateFromImageName(char const* path);

void BundleRelease(BundleRef bundle);

// The bundle folder itself; "" for a null bundle.
std::string GetBundleDir(BundleRef bundle);

// The path of the bundle's Contents/Resources folder, or "" when the bundle is
// null or has no such folder.
std::string GetBundleResourcesDir(BundleRef bundle);

// The real path (symbolic links resolved) of the shared object or executable
// that holds this code, as the dynamic loader knows it; "" when it cannot be
// found.
std::string GetOwnImagePath();

// Test seam: while set, InitMachOLibrary takes the bundle of this image path
// instead of asking the loader. nullptr goes back to the loader. It does not
// touch gBundleRef: the next lookup (once every hold is given back) uses it.
void SetOwnImagePathForTesting(char const* path);
