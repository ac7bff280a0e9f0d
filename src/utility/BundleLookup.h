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
// Host dispatcher thread (the thread that creates and deletes instances); the
// process-wide reference is not locked.

struct HxBundle;
typedef HxBundle* BundleRef;

// The plug-in's own bundle, one per process; null until the first instance
// looks it up, and again after any instance is deleted.
extern BundleRef gBundleRef;

// Makes sure gBundleRef is set. Called by every plug-in instance's constructor.
void InitMachOLibrary();

// Releases gBundleRef, if set, and clears it. Called by every instance's destructor.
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
// touch gBundleRef: call ExitMachOLibrary first to look up again.
void SetOwnImagePathForTesting(char const* path);
