/*
 * Keeps the process's single context, created on first use.
 */
#include "common/SkinContext.h"

SkinContext& GetSkinContext() {
  static SkinContext context;
  return context;
}
