// The mounts (creatures and vehicles shown when a user enters a room): names, frame counts, sizes
// and where their frames are, in the image packs or in the resource database.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "platform/win/types.h"

// The image packs, in the order the application loads them.
enum class ImagePack { kAlpha, kBeta, kGamma, kDelta, kEps1, kEps2, kEps3, kEps4, kCount };
using ImagePackModules = std::array<HMODULE, static_cast<size_t>(ImagePack::kCount)>;

// A mount's frames: a range of bitmap ids of one pack, or of indexes of an image type of the
// resource database.
struct MountFrames {
  int32_t id;
  const char16_t* name;
  int32_t frameCount, width, height;
  bool fromDatabase;
  int32_t packOrType;  // an ImagePack for pack frames, an image type for database frames
  int32_t first, last;
};

// The row of a mount id, or null.
const MountFrames* FindMountFrames(int mountId);
std::span<const MountFrames> MountFramesTable();
