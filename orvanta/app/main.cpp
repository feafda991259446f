#include "orvanta/app/OrvantaApp.h"
#include "platform/display/display.h"

// The one application object, made before main as MFC programs make theirs.
COrvantaApp theApp;

int main(int argc, char** argv) {
  // Real windows when there is a display; headless otherwise.
  platform::display::Start();
  theApp.SetArgumentMemory(argc, argv);
  return AfxWinMain(argc, argv);
}
