#include "orvanta/app/OrvantaApp.h"
#include "platform/display/display.h"

// The one application object, made before main as MFC programs make theirs.
COrvantaApp theApp;

int main(int argc, char** argv) {
  // Real windows when there is a display, known to the desktop by the program's own names;
  // headless otherwise.
  platform::display::Start({"orvanta", "Orvanta"});
  theApp.SetArgumentMemory(argc, argv);
  return AfxWinMain(argc, argv);
}
