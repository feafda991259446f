#include "platform/skin/skyloom.h"

// The skin library is not part of this build yet: there is no facade.
CSkyloomFacade* SKLGetSKLFacade() { return nullptr; }
