/*
 * Holds the one installed gift source as a plain pointer, not owned here.
 */
#include "orvanta/gifts/panel/SceneGiftSource.h"

namespace {
const ISceneGiftSource* g_source = nullptr;
}  // namespace

void SetSceneGiftSource(const ISceneGiftSource* source) {
  g_source = source;
}

const ISceneGiftSource* GetSceneGiftSource() {
  return g_source;
}
