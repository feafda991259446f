#include "orvanta/gifts/effects/EffectPlayWnd.h"

CEffectPlayWnd* g_pEffectPlayWnd = nullptr;

CEffectPlayWnd::CEffectPlayWnd(CWnd* owner)
    : CPembaBaseWnd(u"Skyloom_VideoEffects", owner, kBaseWndClose | kBaseWndMin) {}

void CEffectPlayWnd::UpdateVisibility(bool /*forceShow*/) {}

// The overlay is not made yet: producers find no window and drop their effects.
void EnsureEffectPlayWnd() {}
