// A list's rows kept from one list to the next, as a list control reuses its items: an item built
// from the skin's template costs many times one refilled.
#pragma once

#include <cstddef>

class CSKLScrollContainerCom;

// Gives `rows` exactly `count` items: the items it has stay (the first ones), later ones go, new
// ones are added at the end from the template; a list of none empties the container. The list
// shows from its top, as an emptied container does.
void KeepItemCount(CSKLScrollContainerCom* rows, size_t count);
